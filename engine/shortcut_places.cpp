#include "engine/shortcut_places.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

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
