#pragma once
// What the install registers with Windows: the uninstall entry, the product key
// and the optional start-with-Windows value, as narrow (code page 936) rows in
// the order they are written, and the install log lines of each write.

#include <string>
#include <vector>

#include "manifest/install_manifest.h"

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// "HKCR", "HKCU", "HKLM", "HKU", "HKCC" (exact case); anything else is HKLM.
RegistryRoot RegistryRootFromName(const char* rootName);

struct RegistryRow {
    std::string keyPath;
    std::string valueName;
    std::string text;
};

extern const char kUninstallBranch[];  // "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\"
extern const char kProductKey[];       // "SOFTWARE\tarbe\kelvor"
extern const char kRunKey[];           // "Software\Microsoft\Windows\CurrentVersion\Run\"

// The rows, for an install folder in its final form (no trailing separator).
// The Run value comes last and only when autoRunEnabled is set.
std::vector<RegistryRow> BuildRegistrationRows(const InstallManifest& manifest, const char* siteUrl);

// The log lines of one value write. A status of 0 means that step succeeded;
// a key that could not be created means no value write was attempted.
std::string FormatRegistryLogLines(long createStatus, long setStatus, const std::string& text936,
                                   unsigned long textUnits);
