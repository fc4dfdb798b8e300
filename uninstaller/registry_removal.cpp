#include "uninstaller/registry_removal.h"

#include <windows.h>

#include "engine/registration_values.h"
#include "platform/code_page.h"
#include "uninstaller/uninstall_rules.h"

namespace {

const wchar_t kMakerKey[] = L"SOFTWARE\\tarbe";
const wchar_t kRunValueName[] = L"kelvor";
constexpr DWORD kRunValueUnits = 1024;

std::wstring Wide(const char* narrow) {
    wchar_t wide[kPathSize];
    return NarrowToWide(narrow, wide, kPathSize) ? std::wstring(wide) : std::wstring();
}

void DeleteKey(const std::wstring& path, RemovalOutcome& outcome) {
    const LSTATUS status = RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_32KEY, 0);
    if (status != ERROR_SUCCESS && !IsAlreadyGone(status)) outcome.Fail(L"HKLM\\" + path, status);
}

// Other products of the maker keep their keys, and with them the maker's key.
void DeleteMakerKeyWhenEmpty(RemovalOutcome& outcome) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMakerKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) return;
    DWORD subKeys = 1, values = 1;
    const bool empty = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                        nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                       subKeys == 0 && values == 0;
    RegCloseKey(key);
    if (empty) DeleteKey(kMakerKey, outcome);
}

// A Run value that starts another copy of the client is someone else's.
void DeleteOwnRunValue(const std::wstring& installFolder, RemovalOutcome& outcome) {
    HKEY key = nullptr;
    const std::wstring runKey = Wide(kRunKey);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, runKey.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_32KEY,
                      &key) != ERROR_SUCCESS) {
        return;
    }
    wchar_t value[kRunValueUnits] = {};
    DWORD type = 0, size = sizeof value - sizeof(wchar_t);  // room for a terminator the data may lack
    if (RegQueryValueExW(key, kRunValueName, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        const std::wstring text = value;
        if (RunValuePointsInto(std::u16string(text.begin(), text.end()),
                               std::u16string(installFolder.begin(), installFolder.end()))) {
            const LSTATUS status = RegDeleteValueW(key, kRunValueName);
            if (status != ERROR_SUCCESS) outcome.Fail(runKey + kRunValueName, status);
        }
    }
    RegCloseKey(key);
}

}  // namespace

void RemoveRegistration(const std::wstring& productName, const std::wstring& installFolder, RemovalOutcome& outcome) {
    DeleteKey(Wide(kUninstallBranch) + productName, outcome);
    DeleteKey(Wide(kProductKey), outcome);
    DeleteMakerKeyWhenEmpty(outcome);
    DeleteOwnRunValue(installFolder, outcome);
}
