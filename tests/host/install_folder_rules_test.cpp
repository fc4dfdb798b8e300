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

TEST(EveryPostInstallCommandOfAnAcceptedFolderFits) {
    // The longest folder the install takes, in its working form with its "/".
    const std::string longest = "D:\\" + std::string(220, 'x');
    CHECK(InstallFolderAccepted(longest.c_str(), installManifest));
    const std::string working = "D:/" + std::string(220, 'x') + "/";
    char command[kFolderCommandSize];
    for (const auto* list : {&installManifest.firstInstallCommands, &installManifest.reinstallCommands}) {
        for (int i = 0; i < list->count; ++i)
            CHECK(BuildFolderCommand(command, sizeof command, working.c_str(), list->entries[i]));
    }
    // Any folder with any entry, each as long as a path can be, still fits.
    const std::string folder(kPathSize - 1, 'f');
    const std::string entry = std::string(kPathSize - 10, 'p') + " argument";
    CHECK(BuildFolderCommand(command, sizeof command, folder.c_str(), entry.c_str()));
    CHECK(BuildFolderCommand(command, sizeof command, folder.c_str(), std::string(kPathSize - 1, 'p').c_str()));
}

TEST(DriveRootsAndSystemFoldersAreNeverInstallFolders) {
    // As Windows names them on a 64-bit machine called Bob-PC, with profiles whose names have no code page 936
    // form and a second folder of profiles.
    const MachineFolders machine = {
        {u"C:\\Windows\\system32", u"C:\\Program Files", u"C:\\Program Files (x86)", u"C:\\ProgramData",
         u"C:\\Users\\张三", u"D:\\Users\\Zoë", u"E:\\乗"},
        {u"C:\\Windows"},
        {u"C:\\Users", u"F:\\Profiles"},
        {u"Bob-PC", u"bob-pc.example.lan"},
    };
    struct Case { int line; const char16_t* folder; bool refused; };
    const Case cases[] = {
        // Drive roots and bare drives, in any spelling.
        {__LINE__, u"C:\\", true}, {__LINE__, u"C:", true}, {__LINE__, u"c:", true}, {__LINE__, u"D:\\", true},
        {__LINE__, u"C:/", true}, {__LINE__, u"C:\\\\", true}, {__LINE__, u"C://", true}, {__LINE__, u"C:\\.", true},
        {__LINE__, u"C:\\kelvor\\..", true}, {__LINE__, u"C:\\kelvor\\..\\", true}, {__LINE__, u"C:\\..", true},
        {__LINE__, u"C:.", true}, {__LINE__, u"\\", true}, {__LINE__, u"/", true}, {__LINE__, u"\\\\", true},
        {__LINE__, u"\\\\server\\share\\", true}, {__LINE__, u"\\\\server\\share", true},
        {__LINE__, u"//server/share/", true}, {__LINE__, u"\\\\server", true}, {__LINE__, u"\\\\server\\\\share", true},
        {__LINE__, u"\\\\?\\C:\\", true}, {__LINE__, u"\\\\?\\UNC\\server\\share", true},
        // The system folders themselves, in any case and with any separators.
        {__LINE__, u"C:\\Windows", true}, {__LINE__, u"c:\\WINDOWS\\", true}, {__LINE__, u"C:/windows//", true},
        {__LINE__, u"C:\\Windows\\System32", true}, {__LINE__, u"C:\\Program Files", true},
        {__LINE__, u"C:\\program files (x86)\\", true}, {__LINE__, u"C:\\ProgramData", true},
        {__LINE__, u"C:\\Users", true}, {__LINE__, u"D:\\USERS\\Zoë", true}, {__LINE__, u"E:\\乗\\", true},
        {__LINE__, u"\\\\?\\C:\\Windows", true},
        // Windows drops trailing dots and blanks.
        {__LINE__, u"C:\\Windows.", true}, {__LINE__, u"C:\\Windows \\", true},
        {__LINE__, u"C:\\kelvor\\..\\Windows", true}, {__LINE__, u"C:\\.\\Program Files", true},
        // Every folder inside the Windows folder, at any depth.
        {__LINE__, u"C:\\Windows\\Fonts", true}, {__LINE__, u"C:\\Windows\\Temp\\x", true},
        {__LINE__, u"c:/windows/temp/x/y/", true}, {__LINE__, u"C:\\Windows\\kelvor", true},
        {__LINE__, u"C:\\Windows.\\Fonts", true}, {__LINE__, u"C:\\kelvor\\..\\Windows\\Fonts", true},
        {__LINE__, u"\\\\?\\C:\\Windows\\SysWOW64\\x", true},
        // The Users folders and each folder directly inside them: every profile, Public, Default.
        {__LINE__, u"C:\\Users\\Public", true}, {__LINE__, u"C:\\Users\\Default", true},
        {__LINE__, u"c:\\users\\bob\\", true}, {__LINE__, u"C:\\Users\\张三", true},
        {__LINE__, u"F:\\Profiles\\x", true},
        {__LINE__, u"C:\\Users\\bob\\Games\\..", true}, {__LINE__, u"C:\\Users\\Public\\.\\", true},
        // Through an administrative share of this computer: judged as the local folder it names.
        {__LINE__, u"\\\\localhost\\C$\\Windows\\Fonts", true}, {__LINE__, u"\\\\LOCALHOST\\c$\\users\\public", true},
        {__LINE__, u"\\\\127.0.0.1\\C$\\Windows", true}, {__LINE__, u"\\\\[::1]\\C$\\Program Files", true},
        {__LINE__, u"\\\\bob-pc\\C$\\Windows\\Temp\\x", true},
        {__LINE__, u"\\\\BOB-PC.Example.Lan\\C$\\Users\\bob", true},
        {__LINE__, u"\\\\?\\UNC\\localhost\\C$\\Windows\\Fonts", true},
        {__LINE__, u"//localhost/c$/windows/fonts/", true},
        {__LINE__, u"\\\\localhost\\C$", true}, {__LINE__, u"\\\\localhost\\D$\\", true},
        {__LINE__, u"\\\\localhost\\C$\\..", true}, {__LINE__, u"\\\\localhost\\C$\\Games\\..\\Windows", true},
        // ADMIN$ is the Windows folder.
        {__LINE__, u"\\\\localhost\\ADMIN$\\kelvor", true}, {__LINE__, u"\\\\bob-pc\\admin$", true},
        // Device paths, whatever they name.
        {__LINE__, u"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume2\\Games\\kelvor", true},
        {__LINE__, u"\\\\?\\globalroot\\x", true}, {__LINE__, u"//?/GLOBALROOT/x", true},
        {__LINE__, u"\\\\.\\C:\\Games\\kelvor", true}, {__LINE__, u"\\\\.\\D:", true},
        {__LINE__, u"\\\\.\\pipe\\x", true},
        {__LINE__, u"\\\\?\\Volume{0a1b2c3d-0000-0000-0000-100000000000}\\Games", true},
        {__LINE__, u"\\\\?\\UNC", true},
        // Below them or beside them.
        {__LINE__, u"C:\\Program Files\\kelvor", false}, {__LINE__, u"C:\\Program Files (x86)\\kelvor", false},
        {__LINE__, u"C:\\Users\\张三\\kelvor", false}, {__LINE__, u"C:\\Users\\Public\\Games\\kelvor", false},
        {__LINE__, u"C:\\Users\\bob\\Games\\kelvor", false}, {__LINE__, u"C:\\Users\\Public\\Games", false},
        {__LINE__, u"F:\\Profiles\\x\\kelvor", false},
        {__LINE__, u"C:\\Windows\\..\\kelvor", false}, {__LINE__, u"C:\\Windows2\\x", false},
        {__LINE__, u"C:\\UsersX\\bob", false}, {__LINE__, u"C:\\Windows\\System32\\..\\..\\Games", false},
        {__LINE__, u"C:\\kelvor", false}, {__LINE__, u"D:\\Windows", false}, {__LINE__, u"D:\\Windows\\Fonts", false},
        {__LINE__, u"C:\\Program", false}, {__LINE__, u"\\\\server\\share\\kelvor", false},
        {__LINE__, u"C:\\乗", false}, {__LINE__, u"E:\\乗\\kelvor", false},
        {__LINE__, u"\\\\?\\C:\\Games\\kelvor", false}, {__LINE__, u"\\\\?\\UNC\\server\\share\\kelvor", false},
        {__LINE__, u"\\\\localhost\\C$\\Games\\kelvor", false}, {__LINE__, u"\\\\localhost\\D$\\Windows", false},
        {__LINE__, u"\\\\localhost\\C$\\Users\\Public\\Games\\kelvor", false},
        // Another computer's share, and shares of this one that name no drive, are shares like any other.
        {__LINE__, u"\\\\other-pc\\C$\\Windows\\Fonts", false}, {__LINE__, u"\\\\bob-pc2\\C$\\Windows", false},
        {__LINE__, u"\\\\localhost\\Games\\kelvor", false}, {__LINE__, u"\\\\localhost\\CD$\\Windows", false},
        {__LINE__, u"D:\\Users\\ZOË", false},  // only ASCII letters are folded here; the Windows side folds the rest
        // Relative folders are judged once they are made absolute.
        {__LINE__, u"kelvor", false}, {__LINE__, u".", false}, {__LINE__, u"\\kelvor", false},
        {__LINE__, u"C:kelvor", false}, {__LINE__, u"Windows\\Fonts", false},
    };
    for (const Case& c : cases) CHECK_AT(c.line, IsProtectedFolder(c.folder, machine) == c.refused);
    // Roots, device paths and the loopback names need no list.
    for (const char16_t* folder : {u"C:\\", u"\\\\.\\C:\\kelvor", u"\\\\localhost\\C$", u"\\\\localhost\\admin$\\x"}) {
        CHECK(IsProtectedFolder(folder, {}));
    }
    CHECK(!IsProtectedFolder(u"C:\\Windows\\Fonts", {}) && !IsProtectedFolder(u"\\\\bob-pc\\C$\\Windows", {}));
}

TEST(OnlyFoldersWithoutADriveOrShareAreRelative) {
    struct Case { int line; const char16_t* folder; bool relative; };
    const Case cases[] = {
        {__LINE__, u"kelvor", true},      {__LINE__, u".\\kelvor", true},  {__LINE__, u"..\\kelvor", true},
        {__LINE__, u"\\kelvor", true},    {__LINE__, u"C:kelvor", true},   {__LINE__, u"C:", true},
        {__LINE__, u"游戏", true},        {__LINE__, u"", true},
        {__LINE__, u"C:\\kelvor", false}, {__LINE__, u"c:/kelvor", false}, {__LINE__, u"C:\\", false},
        {__LINE__, u"\\\\server\\share", false}, {__LINE__, u"//server/share", false},
    };
    for (const Case& c : cases) CHECK_AT(c.line, IsRelativeFolder(c.folder) == c.relative);
}
