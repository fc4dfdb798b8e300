#include "engine/registry_registration.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "engine/install_log.h"
#include "manifest/install_manifest.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

const wchar_t kEntry[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\凯沃";
const char kDefault[] = "C:\\Program Files (x86)\\kelvor";

void SetLocation(DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, kEntry, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key, nullptr);
    RegSetValueExW(key, L"InstallLocation", 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

void SetLocationText(const std::wstring& text, bool terminated = true) {
    SetLocation(REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t)));
}

bool ReadInto(std::string& installDir) {
    memset(installManifest.installDir, 0, kPathSize);
    strcpy(installManifest.installDir, kDefault);
    const bool found = ReadPreviousInstallLocation();
    installDir = installManifest.installDir;
    return found;
}

}  // namespace

TEST(ReadsOnlyAnEarlierFolderThatIsTextThatFitsAndConverts) {
    std::string installDir;
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kEntry, KEY_WOW64_32KEY, 0);
    CHECK(!ReadInto(installDir) && installDir == kDefault);

    SetLocationText(L"D:\\游戏\\kelvor");
    CHECK(ReadInto(installDir) && installDir == "D:\\\xD3\xCE\xCF\xB7\\kelvor");

    const std::wstring longest(kPathSize - 1, L'a');
    SetLocationText(longest);
    CHECK(ReadInto(installDir) && installDir.size() == kPathSize - 1);

    struct Case { int line; DWORD type; std::wstring text; bool terminated; };
    const Case refused[] = {
        {__LINE__, REG_SZ, std::wstring(kPathSize, L'a'), true},    // longer than the buffer
        {__LINE__, REG_SZ, std::wstring(kPathSize, L'a'), false},   // fills it with no terminator
        {__LINE__, REG_BINARY, L"D:\\binary", true},
        {__LINE__, REG_MULTI_SZ, L"D:\\multi", true},
        {__LINE__, REG_SZ, L"D:\\\uD55C", true},                     // no code page 936 form
    };
    for (const Case& c : refused) {
        SetLocation(c.type, c.text.c_str(),
                    static_cast<DWORD>((c.text.size() + (c.terminated ? 1 : 0)) * sizeof(wchar_t)));
        CHECK_AT(c.line, !ReadInto(installDir) && installDir == kDefault);
    }
    const DWORD number = 42;
    SetLocation(REG_DWORD, &number, sizeof number);
    CHECK(!ReadInto(installDir) && installDir == kDefault);

    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kEntry, KEY_WOW64_32KEY, 0);
}

TEST(WritesStringsWithTheirTerminatorAndLogsThem) {
    DeleteFileW(InstallLogPath());
    const wchar_t key[] = L"SOFTWARE\\kelvor-test\\values";
    CHECK(WriteRegistryString("HKCU", key, L"name", L"凯沃"));
    CHECK(WriteRegistryString("XYZ", key, L"other", L"x"));  // an unknown root name means HKLM

    wchar_t data[8] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    CHECK(RegGetValueW(HKEY_CURRENT_USER, key, L"name", RRF_RT_ANY, &type, data, &size) == ERROR_SUCCESS);
    CHECK(type == REG_SZ && size == 6 && wcscmp(data, L"凯沃") == 0);
    HKEY machine = nullptr;
    CHECK(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WOW64_32KEY, &machine) == ERROR_SUCCESS);
    size = sizeof data;
    CHECK(RegQueryValueExW(machine, L"other", nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS);
    RegCloseKey(machine);

    CHECK(ReadBytes(InstallLogPath()) == "value data: \xBF\xAD\xCE\xD6\r\nlen :2\r\nvalue data: x\r\nlen :1\r\n");
    RegDeleteKeyExW(HKEY_CURRENT_USER, key, 0, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY, 0);
}

TEST(RemovesOnlyTheNamedUninstallKeysOfThisFolder) {
    const std::wstring branch = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    char savedFolder[kPathSize];
    memcpy(savedFolder, installManifest.installDir, kPathSize);
    strcpy(installManifest.installDir, "C:/Games/kelvor/");  // the worker's form at that step
    struct Key { const wchar_t* name; const wchar_t* value; const wchar_t* location; };
    const Key keys[] = {
        {L"kelvor-old", L"InstallLocation", L"C:\\games\\KELVOR"},
        {L"kelvor-old_is1", L"Inno Setup: App Path", L"C:\\Games\\kelvor\\"},
        {L"kelvor-other", L"InstallLocation", L"C:\\Games\\kelvor"},
        {L"victim", L"InstallLocation", L"C:\\Program Files\\Victim"},    // another program's
        {L"victim_is1", L"DisplayName", L"Victim"},                         // no location at all
    };
    for (const Key& k : keys) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, (branch + k.name).c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY,
                        nullptr, &key, nullptr);
        RegSetValueExW(key, k.value, 0, REG_SZ, reinterpret_cast<const BYTE*>(k.location),
                       static_cast<DWORD>((wcslen(k.location) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    auto exists = [&](const wchar_t* name) {
        HKEY key = nullptr;
        const bool opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, (branch + name).c_str(), 0,
                                          KEY_READ | KEY_WOW64_32KEY, &key) == ERROR_SUCCESS;
        if (opened) RegCloseKey(key);
        return opened;
    };
    RemoveOldUninstallKeys(L"");
    CHECK(exists(L"kelvor-old") && exists(L"kelvor-old_is1"));
    RemoveOldUninstallKeys(L"kelvor-old");
    CHECK(!exists(L"kelvor-old") && !exists(L"kelvor-old_is1") && exists(L"kelvor-other"));
    RemoveOldUninstallKeys(L"victim");  // an earlier data file that names another program's key
    CHECK(exists(L"victim") && exists(L"victim_is1"));
    for (const Key& k : keys) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (branch + k.name).c_str(), KEY_WOW64_32KEY, 0);
    memcpy(installManifest.installDir, savedFolder, kPathSize);
}
