#include "platform/held_folder.h"

#include <windows.h>

#include <string>

#include "platform/owned_handle.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

const std::string kPayload = "payload bytes";

bool Write(const HeldFolder& folder, const wchar_t* name, const std::string& bytes, FileIdentity* written = nullptr) {
    return folder.ReplaceFile(name, bytes.data(), static_cast<DWORD>(bytes.size()), written) == ERROR_SUCCESS;
}

int EntryCount(const HeldFolder& folder) {
    int count = 0;
    folder.ForEachEntry([&count](const wchar_t*, EntryKind) { ++count; });
    return count;
}

}  // namespace

TEST(OpensAndMakesFoldersAndReplacesFilesRelativeToTheHandle) {
    TempFolder temp;
    HeldFolder root;
    CHECK(root.Open(temp.Path().c_str()) == ERROR_SUCCESS);
    HeldFolder child;
    CHECK(root.OpenChild(L"sub", false, child) == ERROR_PATH_NOT_FOUND);
    CHECK(root.OpenChild(L"sub", true, child) == ERROR_SUCCESS && IsFolder(temp / L"sub"));
    CHECK(root.Look(L"sub") == EntryKind::Folder && root.Look(L"none") == EntryKind::Missing);

    FileIdentity written;
    CHECK(WriteBytes(temp / L"sub\\file.bin", std::string(5000, 'x')));
    CHECK(Write(child, L"file.bin", kPayload, &written) && written.Known());
    CHECK(ReadBytes(temp / L"sub\\file.bin") == kPayload);
    CHECK(child.Look(L"file.bin") == EntryKind::File && EntryCount(child) == 1);  // no temporary file left
    CHECK(Write(child, L"empty.txt", std::string()) && Exists(temp / L"sub\\empty.txt"));
    CHECK(child.OpenChild(L"file.bin", true, root) == ERROR_DIRECTORY);
}

TEST(AHeldFolderCannotBeRenamedByAnotherProgram) {
    TempFolder temp;
    CHECK(CreateDirectoryW((temp / L"held").c_str(), nullptr));
    HeldFolder held;
    CHECK(held.Open((temp / L"held").c_str()) == ERROR_SUCCESS);
    CHECK(!MoveFileExW((temp / L"held").c_str(), (temp / L"moved").c_str(), 0));
    CHECK(!RemoveDirectoryW((temp / L"held").c_str()));
    held.Close();
    CHECK(MoveFileExW((temp / L"held").c_str(), (temp / L"moved").c_str(), 0));
}

TEST(AHardLinkAtTheNameIsReplacedAsAName) {
    TempFolder temp;
    CHECK(WriteBytes(temp / L"outside.dll", "someone else's"));
    CHECK(CreateDirectoryW((temp / L"install").c_str(), nullptr));
    CHECK(CreateHardLinkW((temp / L"install\\misc.dll").c_str(), (temp / L"outside.dll").c_str(), nullptr));
    HeldFolder folder;
    CHECK(folder.Open((temp / L"install").c_str()) == ERROR_SUCCESS);
    CHECK(Write(folder, L"misc.dll", kPayload));
    CHECK(ReadBytes(temp / L"install\\misc.dll") == kPayload);
    CHECK(ReadBytes(temp / L"outside.dll") == "someone else's");
}

TEST(AFailedReplacementKeepsTheOldFileWhole) {
    TempFolder temp;
    HeldFolder folder;
    CHECK(folder.Open(temp.Path().c_str()) == ERROR_SUCCESS);
    CHECK(WriteBytes(temp / L"busy.dll", "in use"));
    // A running client holds its files without delete sharing: the name keeps its file.
    HANDLE holder = CreateFileW((temp / L"busy.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    CHECK(holder != INVALID_HANDLE_VALUE);
    CHECK(!Write(folder, L"busy.dll", kPayload));
    CloseHandle(holder);
    CHECK(ReadBytes(temp / L"busy.dll") == "in use");
    CHECK(EntryCount(folder) == 1);  // the temporary file is gone again
}

TEST(DeletesFilesAndTreesOfTheOpenedFolder) {
    TempFolder temp;
    HeldFolder folder;
    CHECK(folder.Open(temp.Path().c_str()) == ERROR_SUCCESS);
    CHECK(CreateDirectoryW((temp / L"tree").c_str(), nullptr) && CreateDirectoryW((temp / L"tree\\a").c_str(), nullptr));
    CHECK(WriteBytes(temp / L"tree\\a\\deep.txt", "x") && WriteBytes(temp / L"tree\\top.txt", "y"));
    CHECK(WriteBytes(temp / L"single.txt", "z"));
    CHECK(folder.Delete(L"tree") == ERROR_SUCCESS && !Exists(temp / L"tree"));
    CHECK(folder.Delete(L"single.txt") == ERROR_SUCCESS && !Exists(temp / L"single.txt"));
    CHECK(folder.Delete(L"missing") == ERROR_SUCCESS);
    for (const wchar_t* name : {L"", L".", L"..", L"a\\b", L"a/b", L"C:x"}) {
        CHECK(folder.Delete(name) == ERROR_INVALID_NAME);
    }
}

// A file entry deletes only a file and a folder entry only a folder tree;
// what stands at the name otherwise is someone else's and stays.
TEST(DeletesOnlyTheKindOfEntryAskedFor) {
    struct Case { int line; bool folderThere; bool folderAsked; bool gone; DWORD error; };
    const Case cases[] = {
        {__LINE__, false, false, true, ERROR_SUCCESS},
        {__LINE__, true, true, true, ERROR_SUCCESS},
        {__LINE__, true, false, false, ERROR_DIRECTORY},  // a folder at a file entry's name
        {__LINE__, false, true, false, ERROR_DIRECTORY},  // a file at a folder entry's name
    };
    for (const Case& c : cases) {
        TempFolder temp;
        HeldFolder folder;
        CHECK_AT(c.line, folder.Open(temp.Path().c_str()) == ERROR_SUCCESS);
        if (c.folderThere) {
            CHECK_AT(c.line, CreateDirectoryW((temp / L"ver").c_str(), nullptr) && WriteBytes(temp / L"ver\\in.txt", "x"));
        } else {
            CHECK_AT(c.line, WriteBytes(temp / L"ver", "x"));
        }
        const DWORD error = c.folderAsked ? folder.DeleteIfFolder(L"ver") : folder.DeleteIfFile(L"ver");
        CHECK_AT(c.line, error == c.error);
        CHECK_AT(c.line, Exists(temp / L"ver") == !c.gone);
        if (c.folderThere && !c.gone) CHECK_AT(c.line, ReadBytes(temp / L"ver\\in.txt") == "x");
        CHECK_AT(c.line, folder.DeleteIfFile(L"missing") == ERROR_SUCCESS && folder.DeleteIfFolder(L"missing") == ERROR_SUCCESS);
    }
}

// A file another program holds open with delete sharing is deleted once that
// handle closes, and its deletion counts as done (Windows refuses every open
// of it meanwhile; Wine still opens it). One held without delete sharing
// cannot be deleted at all.
TEST(AFileWhoseDeletionWaitsForAnotherHandleCountsAsDeleted) {
    TempFolder temp;
    HeldFolder folder;
    CHECK(folder.Open(temp.Path().c_str()) == ERROR_SUCCESS);
    CHECK(WriteBytes(temp / L"held.log", "x") && WriteBytes(temp / L"locked.log", "y"));
    const auto openBy = [&](const wchar_t* name, DWORD sharing) {
        return CreateFileW((temp / name).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    OwnedHandle sharing(openBy(L"held.log", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    OwnedHandle locking(openBy(L"locked.log", FILE_SHARE_READ));
    CHECK(sharing && locking);
    CHECK(folder.DeleteIfFile(L"held.log") == ERROR_SUCCESS);
    CHECK(folder.Delete(L"locked.log") == ERROR_SHARING_VIOLATION);
    sharing.Reset();
    locking.Reset();
    CHECK(!Exists(temp / L"held.log") && Exists(temp / L"locked.log"));
}

// Wine lists no dangling link and makes no link of its own, so a name that
// vanishes between its listing and its opening cannot be staged here, nor
// (Wine opens such a file still) one whose deletion another handle set; the
// statuses Windows gives for them are.
TEST(ANameThatVanishedOrWhoseDeletionIsPendingCountsAsGone) {
    struct Case { int line; ULONG status; bool gone; };
    const Case cases[] = {
        {__LINE__, 0xC0000034, true},   // STATUS_OBJECT_NAME_NOT_FOUND: the name is gone
        {__LINE__, 0xC000000F, true},   // STATUS_NO_SUCH_FILE
        {__LINE__, 0xC000003A, false},  // STATUS_OBJECT_PATH_NOT_FOUND: the folder itself is gone
        {__LINE__, 0xC0000022, false},  // STATUS_ACCESS_DENIED
        {__LINE__, 0xC0000043, false},  // STATUS_SHARING_VIOLATION
        {__LINE__, 0xC0000056, true},   // STATUS_DELETE_PENDING: it goes with another program's handle
    };
    for (const Case& c : cases) CHECK_AT(c.line, NameIsGoneOrGoing(static_cast<LONG>(c.status)) == c.gone);
}

TEST(TheFinalPathNamesTheOpenedFolder) {
    TempFolder temp;
    HeldFolder folder;
    CHECK(folder.Open((temp.Path() + L"\\").c_str()) == ERROR_SUCCESS);
    CHECK(lstrcmpiW(folder.FinalPath().c_str(), temp.Path().c_str()) == 0);
    CHECK(folder.Open((temp / L"file-not-folder").c_str()) == ERROR_FILE_NOT_FOUND);
    CHECK(WriteBytes(temp / L"file", "x") && folder.Open((temp / L"file").c_str()) == ERROR_DIRECTORY);
}

TEST(AFolderThatIsAnotherProgramsCurrentFolderIsHeldAllTheSame) {
    // An updater started in the install folder has it as its current folder,
    // opened without delete sharing; the install must still hold it.
    TempFolder temp;
    CHECK(CreateDirectoryW((temp / L"current").c_str(), nullptr));
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    CHECK(SetCurrentDirectoryW((temp / L"current").c_str()));
    HeldFolder folder;
    CHECK(folder.Open((temp / L"current").c_str()) == ERROR_SUCCESS);
    HeldFolder parent;
    CHECK(parent.Open(temp.Path().c_str()) == ERROR_SUCCESS);
    HeldFolder child;
    CHECK(parent.OpenChild(L"current", false, child) == ERROR_SUCCESS);
    SetCurrentDirectoryW(before);
}

// Only name surrogates stand for another entry; every other reparse point is
// what it shows. Wine has no reparse tags of its own: the table drives the rule.
TEST(OnlyNameSurrogateReparsePointsAreLinks) {
    constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
    constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
    struct TagCase { int line; DWORD attributes; DWORD tag; EntryKind kind; };
    const TagCase kCases[] = {
        {__LINE__, FILE_ATTRIBUTE_NORMAL, 0, EntryKind::File},
        {__LINE__, kFolder, 0, EntryKind::Folder},
        {__LINE__, kFolder | kReparse, 0xA0000003, EntryKind::Link},  // junction or mount point
        {__LINE__, kFolder | kReparse, 0xA000000C, EntryKind::Link},  // symbolic link to a folder
        {__LINE__, kReparse, 0xA000000C, EntryKind::Link},            // symbolic link to a file
        {__LINE__, kReparse, 0xA000001D, EntryKind::Link},            // Linux subsystem's symbolic link
        {__LINE__, kReparse, 0x80000013, EntryKind::File},            // deduplicated file
        {__LINE__, kReparse, 0x80000017, EntryKind::File},            // compressed through the overlay filter
        {__LINE__, kReparse, 0x9000001A, EntryKind::File},            // cloud placeholder file
        {__LINE__, kFolder | kReparse, 0x9000601A, EntryKind::Folder},  // cloud placeholder folder
        {__LINE__, kReparse, 0x8000001B, EntryKind::File},            // app execution alias: no surrogate
        {__LINE__, kFolder | kReparse, 0, EntryKind::Link},           // attribute without a tag: a link
        {__LINE__, kFolder, 0xA000000C, EntryKind::Folder},           // a tag field without the attribute means nothing
        {__LINE__, INVALID_FILE_ATTRIBUTES, 0, EntryKind::Missing},
    };
    for (const TagCase& c : kCases) CHECK_AT(c.line, KindOfEntry(c.attributes, c.tag) == c.kind);
}

TEST(AStagedFileChangesNothingAtItsNameUntilCommittedAndCanBeTriedAgain) {
    TempFolder temp;
    CHECK(WriteBytes(temp / L"client.dll", "earlier"));
    HeldFolder folder;
    CHECK(folder.Open(temp.Path().c_str()) == ERROR_SUCCESS);
    StagedFile staged;
    CHECK(folder.Stage(kPayload.data(), static_cast<DWORD>(kPayload.size()), staged) == ERROR_SUCCESS);
    CHECK(staged.Staged() && IsOwnTemporaryName(staged.TemporaryName().c_str()));
    CHECK(ReadBytes(temp / L"client.dll") == "earlier" && EntryCount(folder) == 2);
    // Another program holds the name: the rename is refused and the staged file stays for another try.
    HANDLE holder = CreateFileW((temp / L"client.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    CHECK(holder != INVALID_HANDLE_VALUE);
    CHECK(folder.Commit(staged, L"client.dll") != ERROR_SUCCESS && staged.Staged());
    CloseHandle(holder);
    FileIdentity written;
    CHECK(folder.Commit(staged, L"client.dll", &written) == ERROR_SUCCESS && written.Known() && !staged.Staged());
    CHECK(ReadBytes(temp / L"client.dll") == kPayload && EntryCount(folder) == 1);

    CHECK(folder.Stage("x", 1, staged) == ERROR_SUCCESS);
    folder.Discard(staged);
    CHECK(!staged.Staged() && EntryCount(folder) == 1);
}

TEST(AReadOnlyFileAtTheNameIsReplaced) {
    TempFolder temp;
    CHECK(WriteBytes(temp / L"UninstallLsp.exe", "planted"));
    CHECK(SetFileAttributesW((temp / L"UninstallLsp.exe").c_str(), FILE_ATTRIBUTE_READONLY));
    HeldFolder folder;
    CHECK(folder.Open(temp.Path().c_str()) == ERROR_SUCCESS);
    CHECK(Write(folder, L"UninstallLsp.exe", kPayload));
    CHECK(ReadBytes(temp / L"UninstallLsp.exe") == kPayload);
    CHECK(!(GetFileAttributesW((temp / L"UninstallLsp.exe").c_str()) & FILE_ATTRIBUTE_READONLY));
}

TEST(OnlyThisInstallersTemporaryNamesAreTakenForItsOwn) {
    struct Case { int line; const wchar_t* name; bool own; };
    const Case cases[] = {
        {__LINE__, L"~kelvor-0123ABCD.tmp", true},
        {__LINE__, L"~KELVOR-0123abcd.TMP", true},
        {__LINE__, L"~kelvor-0123ABC.tmp", false},    // seven digits
        {__LINE__, L"~kelvor-0123ABCDE.tmp", false},  // nine
        {__LINE__, L"~kelvor-0123ABCG.tmp", false},
        {__LINE__, L"~kelvor-0123ABCD.tmp.exe", false},
        {__LINE__, L"kelvor-0123ABCD.tmp", false},
        {__LINE__, L"~other-0123ABCD.tmp", false},
        {__LINE__, L"~kelvor-\xFF10\x31\x32\x33\x41\x42\x43\x44.tmp", false},  // a full-width digit
    };
    for (const Case& c : cases) CHECK_AT(c.line, IsOwnTemporaryName(c.name) == c.own);
}

TEST(ACutOffInstallsTemporaryFilesGoAndNothingElse) {
    TempFolder temp;
    CHECK(WriteBytes(temp / L"~kelvor-00000001.tmp", "left behind"));
    CHECK(WriteBytes(temp / L"~kelvor-note.tmp", "the user's"));
    CHECK(WriteBytes(temp / L"kelvor.exe", "client"));
    HeldFolder folder;
    CHECK(folder.Open(temp.Path().c_str()) == ERROR_SUCCESS);
    StagedFile staged;  // another install's, held: it stays
    CHECK(folder.Stage("x", 1, staged) == ERROR_SUCCESS);
    folder.RemoveOwnTemporaryFiles();
    CHECK(!Exists(temp / L"~kelvor-00000001.tmp"));
    CHECK(Exists(temp / L"~kelvor-note.tmp") && Exists(temp / L"kelvor.exe"));
    CHECK(Exists(temp / staged.TemporaryName()));
    folder.Discard(staged);
}
