#pragma once
// Removing what the install wrote into its folder: the client's leftovers of
// the stale-file list, the payload files, "uninstall.dat" and the sales-id
// file, then the folders that became empty and the install folder itself.
// A file the user added stays, and with it the folders that hold it. Nothing
// is removed through a junction or symbolic link.

#include <string>

#include "uninstaller/removal_outcome.h"

// installFolder: a plain Windows path without a trailing separator.
// uninstallerProgram, the uninstaller in the folder, is left for
// RemoveUninstallerFile (self_removal.h), and with it the folder.
void RemoveInstalledFiles(const std::wstring& installFolder, const std::wstring& uninstallerProgram,
                          RemovalOutcome& outcome);
