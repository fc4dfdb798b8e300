#pragma once
// Shell link files for the client: the all-users start-menu group, and the
// Quick Launch, taskbar and all-users desktop shortcuts. Every client shortcut
// passes "-e=" and a number that tells the client how it was started.

#include <string>

// Makes or overwrites one shortcut; its working folder is the target's folder.
// arguments may be null. A failure leaves no file and is not reported.
void CreateShellShortcut(const wchar_t* targetPath, const wchar_t* linkPath, const wchar_t* arguments);

// The folder of a shell folder id (CSIDL); for CSIDL_APPDATA the Quick Launch
// folder below it. Empty when the shell does not know the folder.
std::wstring GetSpecialFolderPath(int folderId);

// Names the install gives its shortcuts, which the uninstaller removes again.
extern const wchar_t kRepairShortcutFile[];  // "修复LSP.lnk" in the start-menu group
// "卸载 " (with its blank), the group name and ".lnk".
std::wstring UninstallShortcutFile(const std::wstring& groupName);
// The shell's pinned copy of a Quick Launch shortcut of that file name.
std::wstring PinnedShortcutPath(const std::wstring& quickLaunch, const std::wstring& shortcutFile);

void CreateStartMenuGroup();
void CreateDesktopIcons();

// The shell verb "taskbarpin" is only for Windows before 10; 0 when unknown.
int WindowsMajorVersion();
