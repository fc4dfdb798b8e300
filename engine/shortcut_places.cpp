#include "engine/shortcut_places.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "engine/install_log.h"

const wchar_t kRepairShortcutFile[] = L"修复LSP.lnk";

std::wstring UninstallShortcutFile(const std::wstring& groupName) { return L"卸载 " + groupName + L".lnk"; }

std::wstring PinnedShortcutPath(const std::wstring& quickLaunch, const std::wstring& shortcutFile) {
    return quickLaunch + L"\\User Pinned\\TaskBar\\" + shortcutFile;
}

std::wstring GetSpecialFolderPath(int folderId) {
    LPITEMIDLIST items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folderId, &items))) return std::wstring();
    wchar_t path[MAX_PATH] = {};
    const BOOL converted = SHGetPathFromIDListW(items, path);
    CoTaskMemFree(items);
    if (!converted) return std::wstring();
    std::wstring folder = path;
    if (folderId == CSIDL_APPDATA) folder += L"\\Microsoft\\Internet Explorer\\Quick Launch";
    return folder;
}

namespace {

const wchar_t kQuickLaunchBelowAppData[] = L"Microsoft\\Internet Explorer\\Quick Launch\\";
const wchar_t kTaskbarBelowQuickLaunch[] = L"User Pinned\\TaskBar\\";

// A missing folder is no news; a link where a folder should be is.
void LogRefusedPlace(const std::wstring& path, DWORD error) {
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        AppendLogLine(path.c_str(), static_cast<int>(error));
    }
}

}  // namespace

void HoldUserShortcutFolders(UserShortcutFolders& folders, bool taskbarToo) {
    HeldFolder appData;  // the places below keep handles of their own
    LPITEMIDLIST items = nullptr;
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &items))) return;
    const BOOL converted = SHGetPathFromIDListW(items, path);
    CoTaskMemFree(items);
    if (!converted) return;
    DWORD error = appData.Open(path);
    const std::wstring quickLaunch = std::wstring(path) + L"\\" + kQuickLaunchBelowAppData;
    if (error == ERROR_SUCCESS) error = FindEntryPlace(appData, kQuickLaunchBelowAppData, false, folders.quickLaunch);
    if (error != ERROR_SUCCESS) {
        LogRefusedPlace(quickLaunch, error);
        return;
    }
    folders.quickLaunchPath = quickLaunch.substr(0, quickLaunch.size() - 1);
    if (taskbarToo) HoldTaskbarFolder(folders);
}

void HoldTaskbarFolder(UserShortcutFolders& folders) {
    if (!folders.HasQuickLaunch() || folders.HasTaskbar() || folders.taskbarRefused) return;
    const DWORD error = FindEntryPlace(*folders.quickLaunch.folder, kTaskbarBelowQuickLaunch, false, folders.taskbar);
    if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    folders.taskbarRefused = true;
    LogRefusedPlace(folders.quickLaunchPath + L"\\" + kTaskbarBelowQuickLaunch, error);
}
