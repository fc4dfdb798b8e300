// A pin verb is run only where the user's own classes cannot decide what it
// runs. Windows looks a verb up in the merged HKEY_CLASSES_ROOT, where the
// user's HKCU\Software\Classes wins; Wine's shell looks only at the machine's
// classes, so the shell call is recorded here, not run, and each user key is
// written into this prefix's HKCU in turn.
#include <windows.h>

#include <string>
#include <vector>

#include "engine/install_log.h"
#include "engine/taskbar_pins.h"
#include "tests/check.h"

namespace {

std::vector<std::wstring> verbsRun;

BOOL WINAPI RecordShellExecute(SHELLEXECUTEINFOW* info) {
    verbsRun.push_back(info->lpVerb ? info->lpVerb : L"");
    return TRUE;
}

WindowsVersion Windows7() { return {6, 1}; }

const TaskbarPinCalls kRecorded = {Windows7, RecordShellExecute};

bool UserKeyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The first key on path that does not exist yet: what the test deletes again.
std::wstring FirstMissingKey(const std::wstring& path) {
    for (size_t end = path.find(L'\\'); ; end = path.find(L'\\', end + 1)) {
        const std::wstring prefix = path.substr(0, end);
        if (!UserKeyExists(prefix)) return prefix;
        if (end == std::wstring::npos) return L"";
    }
}

}  // namespace

TEST(APinVerbTheUsersClassesCouldRedirectIsNotRun) {
    struct Case { int line; const wchar_t* userKey; bool runs; };
    const Case cases[] = {
        {__LINE__, nullptr, true},
        {__LINE__, L"Software\\Classes\\lnkfile\\shell\\taskbarpin", false},
        {__LINE__, L"Software\\Classes\\*\\shell\\taskbarpin", false},
        {__LINE__, L"Software\\Classes\\AllFilesystemObjects\\shell\\taskbarpin", false},
        {__LINE__, L"Software\\Classes\\SystemFileAssociations\\.lnk\\shell\\taskbarpin", false},
        {__LINE__, L"Software\\Classes\\.lnk", false},  // a class of his own for shortcut files
        {__LINE__, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.lnk\\UserChoice", false},
        {__LINE__, L"Software\\Classes\\lnkfile\\shell\\open", true},  // another verb
        {__LINE__, L"Software\\Classes\\txtfile\\shell\\taskbarpin", true},  // another type
    };
    for (const Case& c : cases) {
        HKEY key = nullptr;
        const std::wstring made = c.userKey ? FirstMissingKey(c.userKey) : L"";
        if (c.userKey) {
            CHECK_AT(c.line, RegCreateKeyExW(HKEY_CURRENT_USER, c.userKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                             nullptr) == ERROR_SUCCESS);
            RegCloseKey(key);
        }
        verbsRun.clear();
        DeleteFileW(InstallLogPath());
        RunTaskbarPinVerb(kRecorded, L"taskbarpin", L"C:\\links\\kelvor.lnk");
        CHECK_AT(c.line, verbsRun.size() == (c.runs ? 1u : 0u));
        const std::string log = [] {
            HANDLE file = CreateFileW(InstallLogPath(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            char bytes[1024] = {};
            DWORD read = 0;
            if (file != INVALID_HANDLE_VALUE) {
                ReadFile(file, bytes, sizeof bytes - 1, &read, nullptr);
                CloseHandle(file);
            }
            return std::string(bytes, read);
        }();
        CHECK_AT(c.line, (log.find("pin verb taskbarpin not run") != std::string::npos) == !c.runs);
        if (!made.empty()) RegDeleteTreeW(HKEY_CURRENT_USER, made.c_str());
    }
    DeleteFileW(InstallLogPath());
}
