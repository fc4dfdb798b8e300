#pragma once
// Where the install's shortcuts live: the shell folders and the file names it
// gives them. Shared by the install, which makes them, and the uninstaller,
// which removes them again, without the shell link code.

#include <string>

// The folder of a shell folder id (CSIDL); for CSIDL_APPDATA the Quick Launch
// folder below it. Empty when the shell does not know the folder.
std::wstring GetSpecialFolderPath(int folderId);

extern const wchar_t kRepairShortcutFile[];  // "修复LSP.lnk" in the start-menu group
// "卸载 " (with its blank), the group name and ".lnk".
std::wstring UninstallShortcutFile(const std::wstring& groupName);
// The shell's pinned copy of a Quick Launch shortcut of that file name.
std::wstring PinnedShortcutPath(const std::wstring& quickLaunch, const std::wstring& shortcutFile);
