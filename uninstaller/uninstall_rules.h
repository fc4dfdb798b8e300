#pragma once
// The uninstaller's rules over texts: what the install wrote into its folder,
// which folders may become empty, which command records it may run, and
// whether the start-with-Windows value is this install's. No Windows calls here.

#include <string>
#include <vector>

#include "manifest/install_manifest.h"

// The files an install writes into its folder, relative with "/" separators:
// every payload entry, "uninstall.dat" and "config/subSalesID.txt".
std::vector<std::string> InstalledFiles(const InstallManifest& manifest);

// Every folder that holds one of entries ("a/b/c.txt" gives "a/b" and "a"),
// deepest first, each once, so that a folder is tried after its subfolders.
std::vector<std::string> FoldersHolding(const std::vector<std::string>& entries);

// A command record may run only a program of the install folder itself: the
// text up to its first blank is a bare file name.
bool NamesInstallFolderProgram(const std::u16string& command);

// Whether the Run value (a quoted or plain path) names a file directly in
// folder; letter case of A to Z does not count, as in Windows paths.
bool RunValuePointsInto(const std::u16string& value, const std::u16string& folder);

// "-s", as the quiet uninstall command has it, or "/s", in any letter case.
bool IsQuietSwitch(const std::u16string& argument);

// The text of PendingFileRenameOperations (pairs of NUL-ended paths, source
// then destination, the whole ended by one more NUL) without the pairs that
// replace a file below folder at the next restart: a destination, after its
// "!" (replace) and "\\??\\" marks, inside folder. Deletions (an empty
// destination) and everything else stay, in their order.
std::u16string WithoutReplacementsInto(const std::u16string& operations, const std::u16string& folder);
