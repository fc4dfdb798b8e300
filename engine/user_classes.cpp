#include "engine/user_classes.h"

#include <string>

namespace {

bool UserKeyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

}  // namespace

bool UserClassesNameShortcutVerb(const wchar_t* verb) {
    const std::wstring classes = L"Software\\Classes\\";
    if (UserKeyExists(classes + L".lnk") ||
        UserKeyExists(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.lnk\\UserChoice")) {
        return true;
    }
    for (const wchar_t* type : {L"lnkfile", L"*", L"AllFilesystemObjects", L"SystemFileAssociations\\.lnk"}) {
        if (UserKeyExists(classes + type + L"\\shell\\" + verb)) return true;
    }
    return false;
}
