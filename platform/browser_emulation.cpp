#include "platform/browser_emulation.h"

#include <cwchar>
#include <string>

namespace {

// The longest path Windows hands out, in UTF-16 units, with its terminator.
constexpr DWORD kLongestPath = 32768;

bool HoldsMode(HKEY key, const wchar_t* name, DWORD mode) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof(value) && value == mode;
}

}  // namespace

EmulationWrite SetBrowserEmulation(HKEY root, const wchar_t* keyPath, const wchar_t* programName, DWORD mode) {
    if (!programName || !programName[0]) return EmulationWrite::Failed;
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, keyPath, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return EmulationWrite::Failed;
    EmulationWrite result = EmulationWrite::AlreadySet;
    if (!HoldsMode(key, programName, mode)) {
        const bool written = RegSetValueExW(key, programName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode),
                                            sizeof(mode)) == ERROR_SUCCESS;
        result = written ? EmulationWrite::Written : EmulationWrite::Failed;
    }
    RegCloseKey(key);
    return result;
}

bool OwnProgramFileName(wchar_t* name, size_t size) {
    std::wstring path(kLongestPath, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], kLongestPath);
    if (length == 0 || length >= kLongestPath) return false;
    path.resize(length);
    const size_t separator = path.find_last_of(L"\\/");
    const std::wstring last = separator == std::wstring::npos ? path : path.substr(separator + 1);
    if (last.empty() || last.size() >= size) return false;
    wmemcpy(name, last.c_str(), last.size() + 1);
    return true;
}

EmulationWrite UseNewestBrowserEngine() {
    wchar_t name[MAX_PATH];
    if (!OwnProgramFileName(name, MAX_PATH)) return EmulationWrite::Failed;
    return SetBrowserEmulation(HKEY_CURRENT_USER, kBrowserEmulationKey, name, kNewestEngineMode);
}
