#include "engine/file_primitives.h"

#include <windows.h>

#include <string>

#include "engine/install_log.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

std::string ResourceBytes() {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(7001), L"IKV");
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
    return std::string(bytes, SizeofResource(nullptr, resource));
}

// Stand-ins for the Windows folder lookup: Windows on another drive and
// folder, a lookup that fails, and one whose answer does not fit.
UINT WINAPI WindowsInDriveD(LPWSTR folder, UINT size) {
    lstrcpynW(folder, L"D:\\WINNT", static_cast<int>(size));
    return 8;
}
UINT WINAPI WindowsFolderUnknown(LPWSTR, UINT) { return 0; }
UINT WINAPI WindowsFolderTooLong(LPWSTR, UINT size) { return size + 20; }  // the size it would need

std::wstring CurrentDirectory() {
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    return current;
}

}  // namespace

TEST(ResourceReplacesLongerAndShorterFilesExactly) {
    TempFolder folder;
    const std::string resource = ResourceBytes();
    CHECK(resource.size() > 256);
    for (const std::string& before : {std::string(5000, 'x'), std::string("short")}) {
        const std::wstring path = folder / L"file.bin";
        CHECK(WriteBytes(path, before));
        CHECK(WriteResourceFile(7001, L"IKV", path.c_str()));
        CHECK(ReadBytes(path) == resource);
    }
}

TEST(MissingResourceLeavesAnEmptyFileAndSucceeds) {
    TempFolder folder;
    const std::wstring path = folder / L"absent.txt";
    CHECK(WriteResourceFile(7002, L"IKV", path.c_str()));
    CHECK(Exists(path) && ReadBytes(path).empty());
    CHECK(WriteBytes(path, "old content"));
    CHECK(WriteResourceFile(7002, L"IKV", path.c_str()));
    CHECK(ReadBytes(path).empty());
}

TEST(ResourceWriteFailsWhenTheFileIsHeldOpen) {
    TempFolder folder;
    const std::wstring path = folder / L"busy.bin";
    CHECK(WriteBytes(path, "in use"));
    HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(!WriteResourceFile(7001, L"IKV", path.c_str()));
    CloseHandle(holder);
    CHECK(ReadBytes(path) == "in use");
}

TEST(CreatesParentFoldersOnEitherSeparator) {
    TempFolder folder;
    struct Case { int line; std::wstring path; std::wstring created; std::wstring notCreated; };
    const Case cases[] = {
        {__LINE__, folder.Path() + L"/KelVorGU/config/KelVorGU.txt", folder / L"KelVorGU\\config",
         folder / L"KelVorGU\\config\\KelVorGU.txt"},
        {__LINE__, folder.Path() + L"\\a\\b\\c", folder / L"a\\b", folder / L"a\\b\\c"},
    };
    for (const Case& c : cases) {
        CHECK_AT(c.line, CreateParentFolders(c.path.c_str()));
        CHECK_AT(c.line, IsFolder(c.created));
        CHECK_AT(c.line, !Exists(c.notCreated));
    }
    // All "/" folders come before the "\\" ones: "x\\y" cannot be made while "x" is missing...
    const std::wstring mixed = folder.Path() + L"/x\\y/z";
    CHECK(!CreateParentFolders(mixed.c_str()));
    CHECK(!Exists(folder / L"x\\y"));
    // ...and can once "x" exists.
    CreateDirectoryW((folder / L"x").c_str(), nullptr);
    CHECK(CreateParentFolders(mixed.c_str()) && IsFolder(folder / L"x\\y"));

    CHECK(CreateParentFolders(L"no-separator.txt"));
    CHECK(!Exists(L"no-separator.txt"));
}

TEST(FolderCreationStopsAtAFileAndLogsOnlySlashFailures) {
    TempFolder folder;
    CHECK(WriteBytes(folder / L"blocker", "a file, not a folder"));
    DeleteFileW(InstallLogPath());

    const std::wstring slashPath = folder.Path() + L"/blocker/inner/file.txt";
    CHECK(!CreateParentFolders(slashPath.c_str()));
    CHECK(!Exists(folder / L"blocker\\inner"));
    const std::string line = ReadBytes(InstallLogPath());
    // "<folder>   <error>" with the system error for an existing name.
    CHECK(line.size() > 8 && line.compare(line.size() - 8, 8, "   183\r\n") == 0);
    CHECK(line.find("/blocker   183") != std::string::npos);

    DeleteFileW(InstallLogPath());
    const std::wstring backslashPath = folder / L"blocker\\inner\\file.txt";
    CHECK(!CreateParentFolders(backslashPath.c_str()));
    CHECK(!Exists(InstallLogPath()));
}

TEST(TheInstallLogIsInstallLogInTheWindowsFolder) {
    CHECK(InstallLogPathIn(WindowsInDriveD) == L"D:\\WINNT\\install.log");
    CHECK(InstallLogPathIn(WindowsFolderUnknown).empty());
    CHECK(InstallLogPathIn(WindowsFolderTooLong).empty());

    wchar_t windows[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    CHECK(length > 0 && length < MAX_PATH);
    const std::wstring log = std::wstring(windows) + L"\\install.log";
    CHECK(InstallLogPath() == log);
    DeleteFileW(log.c_str());
    AppendLogLine(L"line", 7);
    CHECK(ReadBytes(log) == "line   7\r\n");
    DeleteFileW(log.c_str());
}

TEST(DeletesFolderTreesDepthFirst) {
    TempFolder folder;
    const std::wstring tree = folder / L"tree";
    CHECK(CreateParentFolders((tree + L"\\a\\b\\c\\file.txt").c_str()));
    CHECK(WriteBytes(tree + L"\\a\\b\\c\\file.txt", "1") && WriteBytes(tree + L"\\top.txt", "2"));
    CHECK(WriteBytes(tree + L"\\a\\.hidden", "3"));
    DeleteFolderTree(tree.c_str());
    CHECK(!Exists(tree));
    CHECK(IsFolder(folder.Path()));
}

TEST(ReadOnlyFileKeepsItsFolderAndThoseAbove) {
    TempFolder folder;
    const std::wstring tree = folder / L"tree";
    const std::wstring locked = tree + L"\\keep\\deeper\\locked.txt";
    CHECK(CreateParentFolders(locked.c_str()) && WriteBytes(locked, "stay"));
    CHECK(WriteBytes(tree + L"\\goes.txt", "go"));
    CHECK(CreateParentFolders((tree + L"\\other\\x.txt").c_str()));
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    DeleteFolderTree(tree.c_str());
    CHECK(ReadBytes(locked) == "stay");
    CHECK(!Exists(tree + L"\\goes.txt") && !Exists(tree + L"\\other"));
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(MissingFolderOnlyMovesTheCurrentDirectoryToDriveC) {
    TempFolder folder;
    SetCurrentDirectoryW(folder.Path().c_str());
    DeleteFolderTree((folder / L"does-not-exist").c_str());
    const std::wstring current = CurrentDirectory();
    CHECK(current.size() >= 3 && (current[0] == L'C' || current[0] == L'c') && current[1] == L':');
    CHECK(IsFolder(folder.Path()));
}
