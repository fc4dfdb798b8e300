#include "engine/registration_values.h"

#include <cstring>

#include "tests/check.h"

namespace {

const char kEntry[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\xBF\xAD\xCE\xD6";

InstallManifest ManifestFor(const char* folder, bool autoRun) {
    InstallManifest manifest = installManifest;
    memset(manifest.installDir, 0, kPathSize);
    strcpy(manifest.installDir, folder);
    manifest.autoRunEnabled = autoRun;
    return manifest;
}

}  // namespace

TEST(RegistersTheValuesInTheirOrder) {
    const auto rows = BuildRegistrationRows(ManifestFor("C:\\Program Files\\kelvor", false), "http://site.example/");
    struct Expected { int line; const char* key; const char* name; const char* text; };
    const Expected expected[] = {
        {__LINE__, kEntry, "DisplayName", "\xBF\xAD\xCE\xD6"},
        {__LINE__, kEntry, "InstallLocation", "C:\\Program Files\\kelvor"},
        {__LINE__, kEntry, "UninstallString", "\"C:\\Program Files\\kelvor\\Uninstall.exe\""},
        {__LINE__, kEntry, "QuietUninstallString", "\"C:\\Program Files\\kelvor\\Uninstall.exe\" -s"},
        {__LINE__, kEntry, "DisplayIcon", "C:\\Program Files\\kelvor\\kelvor.exe"},
        {__LINE__, "SOFTWARE\\tarbe\\kelvor", "path", "C:\\Program Files\\kelvor\\kelvor.exe"},
        {__LINE__, kEntry, "Publisher", "凯沃网络科技股份有限公司"},
        {__LINE__, kEntry, "URLInfoAbout", "http://site.example/"},
        {__LINE__, kEntry, "URLUpdateInfo", "http://site.example/"},
        {__LINE__, kEntry, "HelpLink", "http://site.example/"},
    };
    CHECK(rows.size() == 10);
    for (size_t i = 0; i < rows.size() && i < 10; ++i) {
        CHECK_AT(expected[i].line, rows[i].keyPath == expected[i].key);
        CHECK_AT(expected[i].line, rows[i].valueName == expected[i].name);
        CHECK_AT(expected[i].line, rows[i].text == expected[i].text);
    }
}

TEST(WritesTheRunValueOnlyWhenAutoRunIsChosen) {
    const auto rows = BuildRegistrationRows(ManifestFor("D:\\k", true), "u");
    CHECK(rows.size() == 11);
    CHECK(rows.back().keyPath == "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\");
    CHECK(rows.back().valueName == "kelvor");
    CHECK(rows.back().text == "\"D:\\k\\kelvor.exe\"");
}

TEST(MapsRootNamesExactly) {
    struct Case { int line; const char* name; RegistryRoot root; };
    const Case cases[] = {
        {__LINE__, "HKCR", RegistryRoot::ClassesRoot}, {__LINE__, "HKCU", RegistryRoot::CurrentUser},
        {__LINE__, "HKLM", RegistryRoot::LocalMachine}, {__LINE__, "HKU", RegistryRoot::Users},
        {__LINE__, "HKCC", RegistryRoot::CurrentConfig}, {__LINE__, "hkcu", RegistryRoot::LocalMachine},
        {__LINE__, "HKEY_CURRENT_USER", RegistryRoot::LocalMachine}, {__LINE__, "", RegistryRoot::LocalMachine},
    };
    for (const Case& c : cases) CHECK_AT(c.line, RegistryRootFromName(c.name) == c.root);
}

// Wine grants every registry access to an administrator, so a refused key is
// only reachable through this seam: the lines a write logs for each outcome.
TEST(LogsEachRegistryWriteWithItsOutcome) {
    struct Case { int line; long createStatus; long setStatus; const char* lines; };
    const Case cases[] = {
        {__LINE__, 0, 0, "value data: \xBF\xAD\xCE\xD6\r\nlen :2\r\n"},
        {__LINE__, 5, 0, "create key error 5\r\nvalue data: \xBF\xAD\xCE\xD6\r\nlen :2\r\n"},
        {__LINE__, 0, 87, "set key error 87\r\nvalue data: \xBF\xAD\xCE\xD6\r\nlen :2\r\n"},
        {__LINE__, -1, 0, "create key error -1\r\nvalue data: \xBF\xAD\xCE\xD6\r\nlen :2\r\n"},
    };
    for (const Case& c : cases) {
        CHECK_AT(c.line, FormatRegistryLogLines(c.createStatus, c.setStatus, "\xBF\xAD\xCE\xD6", 2) == c.lines);
    }
}
