#pragma once
// Reading "uninstall.dat" of the install folder back, in the layout the
// install writes, and checking every text the uninstaller will act on.

#include <string>
#include <vector>

struct UninstallData {
    std::wstring shortcutFile;          // e.g. 凯沃.lnk, a bare file name
    std::wstring productName;           // the uninstall key and start-menu group name, a bare name
    std::string statsTag;               // record 0 (code page 936)
    std::vector<std::string> commands;  // records 1 on, each naming a program of the install folder
};

// False, with nothing to act on, when the file is missing, out of the layout,
// or names anything outside the places the install wrote to.
bool ReadUninstallData(const std::wstring& folder, UninstallData& data);
