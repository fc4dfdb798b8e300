#include "engine/install_folder_rules.h"

#include <cstring>
#include <string>

#include "tests/check.h"

namespace {

// The worker's steps 1 to 3 on a folder text; returns {working form, native form}.
std::pair<std::string, std::string> Normalise(const char* text) {
    char folder[kPathSize] = {};
    char native[kPathSize] = {};
    strncpy(folder, text, kPathSize - 1);
    TrimTrailingSpaces(folder);
    ToWorkingSeparators(folder, native);
    AppendWorkingSeparator(folder);
    return {folder, native};
}

std::string Restored(std::string working) {
    char folder[kPathSize] = {};
    memcpy(folder, working.data(), working.size());
    RestoreNativeSeparators(folder);
    return folder;
}

}  // namespace

TEST(NormalisesTheFolderAndRestoresIt) {
    // 乗 is 81 5C: its second byte looks like "\" and must stay as it is.
    // 戏 is CF B7: the separator after it is a real one and must be turned.
    struct Case { int line; const char* input; const char* working; const char* native; const char* restored; };
    const Case cases[] = {
        {__LINE__, "C:\\Program Files\\kelvor", "C:/Program Files/kelvor/", "C:\\Program Files\\kelvor",
         "C:\\Program Files\\kelvor"},
        {__LINE__, "C:\\kelvor\\   ", "C:/kelvor/", "C:\\kelvor\\", "C:\\kelvor"},
        {__LINE__, "C:/mixed\\seps/", "C:/mixed/seps/", "C:\\mixed\\seps\\", "C:\\mixed\\seps"},
        {__LINE__, "C:\\\x81\x5C\\kelvor", "C:/\x81\x5C/kelvor/", "C:\\\x81\x5C\\kelvor", "C:\\\x81\x5C\\kelvor"},
        {__LINE__, "C:\\\x81\x5C", "C:/\x81\x5C/", "C:\\\x81\x5C", "C:\\\x81\x5C"},
        {__LINE__, "D:\\\xCF\xB7\\kelvor", "D:/\xCF\xB7/kelvor/", "D:\\\xCF\xB7\\kelvor", "D:\\\xCF\xB7\\kelvor"},
        {__LINE__, "D:\\\xCF\xB7\\", "D:/\xCF\xB7/", "D:\\\xCF\xB7\\", "D:\\\xCF\xB7"},
        {__LINE__, "   ", " /", " ", " "},  // the first character is never trimmed
        {__LINE__, "\\\\server\\share", "//server/share/", "\\\\server\\share", "\\\\server\\share"},
    };
    for (const Case& c : cases) {
        const auto forms = Normalise(c.input);
        CHECK_AT(c.line, forms.first == c.working);
        CHECK_AT(c.line, forms.second == c.native);
        CHECK_AT(c.line, Restored(forms.first) == c.restored);
    }
}

TEST(RefusesToAppendASeparatorThatDoesNotFit) {
    char folder[kPathSize] = {};
    memset(folder, 'a', kPathSize - 1);
    CHECK(!AppendWorkingSeparator(folder));
    CHECK(strlen(folder) == kPathSize - 1);
    folder[kPathSize - 2] = '\0';
    CHECK(AppendWorkingSeparator(folder));
    CHECK(folder[kPathSize - 2] == '/');
}

TEST(JoinsPathsOnlyWhenTheyFit) {
    char out[kPathSize];
    CHECK(JoinInstallPath(out, "C:/k/", "/log/", true) && strcmp(out, "C:/k/log/") == 0);
    CHECK(JoinInstallPath(out, "C:/k/", "/log/", false) && strcmp(out, "C:/k//log/") == 0);
    const std::string longFolder(250, 'f');
    CHECK(JoinInstallPath(out, longFolder.c_str(), "123456789", false));
    CHECK(!JoinInstallPath(out, longFolder.c_str(), "1234567890", false) && out[0] == '\0');
}

TEST(BuildsQuotedCommandsFromManifestEntries) {
    char out[kPathSize];
    CHECK(BuildFolderCommand(out, sizeof out, "C:/Program Files/kelvor/", "VersionCollect.exe tag/0 install"));
    CHECK(strcmp(out, "\"C:/Program Files/kelvor/VersionCollect.exe\" tag/0 install") == 0);
    CHECK(BuildFolderCommand(out, sizeof out, "C:/k/", "uninstallLsp.exe"));
    CHECK(strcmp(out, "\"C:/k/uninstallLsp.exe\" ") == 0);
    char small[13];  // "C:/p.exe" a with its terminator
    CHECK(BuildFolderCommand(small, sizeof small, "C:/", "p.exe a"));
    CHECK(!BuildFolderCommand(small, sizeof small, "C:/", "p.exe ab") && small[0] == '\0');
}

TEST(AcceptsOnlyFoldersThatLeaveRoomForEveryEntry) {
    // The longest entry of this build's lists is the payload's "config/startHistoryDataGameArea.txt".
    const size_t longest = strlen("config/startHistoryDataGameArea.txt");
    std::string folder(kPathSize - 1 - longest, 'f');
    CHECK(FolderFitsEveryEntry(folder.c_str(), installManifest));
    folder += 'f';
    CHECK(!FolderFitsEveryEntry(folder.c_str(), installManifest));
    CHECK(IsBlankFolder("") && IsBlankFolder("   ") && !IsBlankFolder(" a"));
}
