#include "uninstaller/shortcut_removal.h"

#include <windows.h>
#include <shlobj.h>

#include "engine/shortcut_places.h"

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The install pinned through the Quick Launch shortcut; the shell is asked to
// unpin both it and the pinned copy before the files go.
void Unpin(const TaskbarPinCalls& pins, const std::wstring& path) {
    if (Exists(path)) RunTaskbarPinVerb(pins, L"taskbarunpin", path);
}

// Removed relative to the held folders: nothing behind a link is touched.
void DeleteHeldReported(const HeldFolder& folder, const std::wstring& name, const std::wstring& path,
                        RemovalOutcome& outcome) {
    const DWORD error = folder.Delete(name.c_str());
    if (error != ERROR_SUCCESS && !IsAlreadyGone(error)) outcome.Fail(path, error);
}

// Windows 10 and later have no pin verbs; the files go there too, since
// earlier installs wrote the pinned copy on every version.
void RemoveTaskbarShortcuts(const std::wstring& shortcutFile, RemovalOutcome& outcome, const TaskbarPinCalls& pins) {
    UserShortcutFolders places;
    HoldUserShortcutFolders(places, true);
    if (!places.HasQuickLaunch()) return;
    const std::wstring quickLink = places.quickLaunchPath + L"\\" + shortcutFile;
    const std::wstring pinnedLink = PinnedShortcutPath(places.quickLaunchPath, shortcutFile);
    if (HasTaskbarPinVerbs(pins.windowsVersion())) {
        Unpin(pins, quickLink);
        if (places.HasTaskbar()) Unpin(pins, pinnedLink);
    }
    DeleteHeldReported(*places.quickLaunch.folder, shortcutFile, quickLink, outcome);
    if (places.HasTaskbar()) DeleteHeldReported(*places.taskbar.folder, shortcutFile, pinnedLink, outcome);
}

// The group folder goes only when it is empty: a shortcut the user put there stays.
void RemoveStartMenuGroup(const std::wstring& shortcutFile, const std::wstring& groupName,
                          RemovalOutcome& outcome) {
    const std::wstring programs = GetSpecialFolderPath(CSIDL_COMMON_PROGRAMS);
    if (programs.empty()) return;
    const std::wstring group = programs + L"\\" + groupName;
    for (const std::wstring& name : {shortcutFile, std::wstring(kRepairShortcutFile), UninstallShortcutFile(groupName)}) {
        DeleteFileReported(group + L"\\" + name, outcome);
    }
    RemoveDirectoryW(group.c_str());
}

}  // namespace

void RemoveShortcuts(const std::wstring& shortcutFile, const std::wstring& groupName, RemovalOutcome& outcome,
                     const TaskbarPinCalls& pins) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    RemoveStartMenuGroup(shortcutFile, groupName, outcome);
    RemoveTaskbarShortcuts(shortcutFile, outcome, pins);
    const std::wstring desktop = GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY);
    if (!desktop.empty()) DeleteFileReported(desktop + L"\\" + shortcutFile, outcome);
    if (SUCCEEDED(com)) CoUninitialize();
}
