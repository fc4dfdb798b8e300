#pragma once
// Clean-up of an earlier installation in the same folder, own or Inno Setup,
// named by the head of the data file it left there.

// Deletes the earlier installation's uninstall keys; runs before any file of
// the folder is touched, so it still reads the earlier data file.
void RemovePreviousUninstallKeys(const wchar_t* installFolder);

// Deletes the earlier installation's shortcuts on the all-users desktop.
void RemovePreviousDesktopShortcuts();
