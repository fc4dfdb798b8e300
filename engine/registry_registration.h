#pragma once
// Registers the installed client with Windows: the uninstall entry, the product
// key and the optional Run value, each write logged in the install log. Every
// key is taken from the 32-bit registry view.

// Creates or opens the key, writes the REG_SZ value with its terminator, and
// logs the outcome. rootName is "HKLM", "HKCU", ... (anything else: HKLM).
// Returns true in every case.
bool WriteRegistryString(const char* rootName, const wchar_t* subKeyPath, const wchar_t* valueName,
                         const wchar_t* text);

// Writes the uninstall entry, the product key and, when autoRunEnabled, the Run
// value; then the record of the uninstall commands' programs this install
// wrote (recorded_programs.h) into the uninstall entry.
void RegisterUninstallEntry();

// Deletes the uninstall keys "<name>" and "<name>_is1" of an earlier
// installation (single keys only; an empty name deletes nothing), each only
// when its "InstallLocation" (or Inno Setup's "Inno Setup: App Path") names
// the install folder of installDir: the name comes from the earlier data file
// in the folder, which is no proof that a key is this product's.
void RemoveOldUninstallKeys(const wchar_t* name);

// Copies the "InstallLocation" of an earlier installation into installDir.
// Only a string value that fits, converts exactly and names no drive root or
// system folder (IsProtectedInstallFolder) is taken; otherwise
// installDir is left as it was and the result is false.
bool ReadPreviousInstallLocation();
