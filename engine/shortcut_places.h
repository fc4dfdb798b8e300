#pragma once
// Where the install's shortcuts live: the shell folders and the file names it
// gives them. Shared by the install, which makes them, and the uninstaller,
// which removes them again, without the shell link code.

#include <string>

#include "engine/install_folder.h"

// The folder of a shell folder id (CSIDL); for CSIDL_APPDATA the Quick Launch
// folder below it. Empty when the shell does not know the folder.
std::wstring GetSpecialFolderPath(int folderId);

extern const wchar_t kRepairShortcutFile[];  // "修复LSP.lnk" in the start-menu group
// "卸载 " (with its blank), the group name and ".lnk".
std::wstring UninstallShortcutFile(const std::wstring& groupName);
// The shell's pinned copy of a Quick Launch shortcut of that file name.
std::wstring PinnedShortcutPath(const std::wstring& quickLaunch, const std::wstring& shortcutFile);

// The current user's Quick Launch folder and the taskbar's pinned folder below
// it, held: every folder from the user's application-data folder down is
// opened without following a link, since the user may have made any of them a
// link to a place only administrators should change. A place that is missing
// stays closed; one behind a link stays closed and leaves a log line, and its
// shortcut is skipped. The taskbar's folder is held only when taskbarToo;
// HoldTaskbarFolder holds it later (the shell may make it while it pins).
struct UserShortcutFolders {
    std::wstring quickLaunchPath;  // for the shell's verbs; empty when not held
    EntryPlace quickLaunch;
    EntryPlace taskbar;
    bool taskbarRefused = false;  // behind a link: logged once, never looked into
    bool HasQuickLaunch() const { return quickLaunch.folder != nullptr; }
    bool HasTaskbar() const { return taskbar.folder != nullptr; }
};
void HoldUserShortcutFolders(UserShortcutFolders& folders, bool taskbarToo);
void HoldTaskbarFolder(UserShortcutFolders& folders);
