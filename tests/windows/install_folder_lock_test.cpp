#include "engine/install_folder_lock.h"

#include <windows.h>
#include <sddl.h>

#include <map>
#include <string>
#include <vector>

#include "engine/install_folder.h"
#include "platform/owned_handle.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

const std::vector<std::wstring> kKept = {L"KelVorGU", L"KelVorGU\\config", L"KVNetHelper"};

std::wstring Lowered(std::wstring text) {
    CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// Stands in for the system's owners and access lists, which Wine does not
// keep: owners as the test says, and every list set recorded by the folder's
// path, in the form set.
struct FakeSecurity {
    bool keepsLists = true;
    bool installersOwn = false;
    bool lockedList = false;
    std::wstring refusedPath;  // set fails for this folder
    std::map<std::wstring, std::wstring> set;

    FolderSecurity Seam() {
        return FolderSecurity{
            [this](HANDLE) { return keepsLists; }, [this](HANDLE) { return installersOwn; },
            [this](HANDLE) { return lockedList; },
            [this](HANDLE folder, PSECURITY_DESCRIPTOR descriptor) -> DWORD {
                const std::wstring path = Lowered(FinalPathOf(folder));
                if (!refusedPath.empty() && path == Lowered(refusedPath)) return ERROR_ACCESS_DENIED;
                wchar_t* text = nullptr;
                ConvertSecurityDescriptorToStringSecurityDescriptorW(
                    descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr);
                set[path] = text ? text : L"";
                LocalFree(text);
                return ERROR_SUCCESS;
            }};
    }
    std::wstring SetOn(const std::wstring& path) const {
        const auto found = set.find(Lowered(path));
        return found == set.end() ? L"" : found->second;
    }
};

const wchar_t kTop[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
const wchar_t kBelow[] = L"O:BAD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)";

// An earlier install's folder, with a file of another program's and an empty folder of its own.
std::wstring MakeEarlierFolder(const TempFolder& temp) {
    const std::wstring path = temp / L"kelvor";
    CHECK(CreateDirectoryW(path.c_str(), nullptr) && CreateDirectoryW((path + L"\\KelVorGU").c_str(), nullptr) &&
          CreateDirectoryW((path + L"\\KelVorGU\\config").c_str(), nullptr) &&
          CreateDirectoryW((path + L"\\theirs").c_str(), nullptr));
    CHECK(WriteBytes(path + L"\\KelVorGU\\config\\KelVorGU.txt", "old") && WriteBytes(path + L"\\misc.dll", "old") &&
          WriteBytes(path + L"\\theirs\\save.dat", "their game"));
    return path;
}

// A handle somebody opened on a folder before the install, with the right to change its list.
OwnedHandle OpenedEarlier(const std::wstring& path) {
    return OwnedHandle(CreateFileW(path.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_LIST_DIRECTORY,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

int EntryCount(const std::wstring& path) {
    HeldFolder folder;
    if (folder.Open(path.c_str()) != ERROR_SUCCESS) return -1;
    int count = 0;
    folder.ForEachEntry([&count](const wchar_t*, EntryKind) { ++count; });
    return count;
}

}  // namespace

TEST(AFolderOfSomebodyElsesIsSwappedForAFreshOneWithEverythingInIt) {
    TempFolder temp;
    const std::wstring path = MakeEarlierFolder(temp);
    OwnedHandle top = OpenedEarlier(path);
    OwnedHandle below = OpenedEarlier(path + L"\\KelVorGU");
    CHECK(top.Valid() && below.Valid());
    const FileIdentity topBefore = IdentityOf(top.Get()), belowBefore = IdentityOf(below.Get());
    // A read-only file moves like any other: the attribute guards its bytes, not its place.
    CHECK(SetFileAttributesW((path + L"\\misc.dll").c_str(), FILE_ATTRIBUTE_READONLY));

    HeldFolder folder;
    bool made = true;
    CHECK(HoldInstallFolder(path.c_str(), folder, &made) == ERROR_SUCCESS && !made);
    FakeSecurity security;
    const FolderLock lock = LockInstallFolder(path.c_str(), false, kKept, folder, security.Seam());
    CHECK(lock.error == ERROR_SUCCESS && !lock.wasInstallers);

    // Fresh objects at both names: the handles opened earlier name folders that are gone.
    OwnedHandle topNow = OpenedEarlier(path), belowNow = OpenedEarlier(path + L"\\KelVorGU");
    CHECK(IdentityOf(topNow.Get()) != topBefore && IdentityOf(belowNow.Get()) != belowBefore);
    CHECK(IdentityOf(folder.Handle()) == IdentityOf(topNow.Get()));
    // Everything moved along, another program's entries too, and nothing is left beside the folder.
    CHECK(ReadBytes(path + L"\\KelVorGU\\config\\KelVorGU.txt") == "old" && ReadBytes(path + L"\\misc.dll") == "old");
    CHECK(ReadBytes(path + L"\\theirs\\save.dat") == "their game");
    CHECK(GetFileAttributesW((path + L"\\misc.dll").c_str()) & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((path + L"\\misc.dll").c_str(), FILE_ATTRIBUTE_NORMAL);
    top.Reset();
    below.Reset();
    CHECK(EntryCount(temp.Path()) == 1);
    // Owner and list on the install's folders alone; none on another program's.
    CHECK(security.SetOn(path) == kTop);
    CHECK(security.SetOn(path + L"\\KelVorGU") == kBelow && security.SetOn(path + L"\\KelVorGU\\config") == kBelow);
    CHECK(security.set.size() == 3);  // KVNetHelper does not exist: the payload makes it, inheriting
}

TEST(AFolderOfTheInstallersIsLockedInPlace) {
    struct OwnerCase { int line; bool made; bool lockedList; bool wasInstallers; };
    const OwnerCase kCases[] = {
        {__LINE__, false, true, true},
        {__LINE__, false, false, false},  // owned by administrators, but its list was changed
        {__LINE__, true, true, false},    // made by this install: nobody's before it
    };
    for (const OwnerCase& c : kCases) {
        TempFolder temp;
        const std::wstring path = MakeEarlierFolder(temp);
        HeldFolder folder;
        CHECK_AT(c.line, HoldInstallFolder(path.c_str(), folder) == ERROR_SUCCESS);
        const FileIdentity before = IdentityOf(folder.Handle());
        FakeSecurity security;
        security.installersOwn = true;
        security.lockedList = c.lockedList;
        const FolderLock lock = LockInstallFolder(path.c_str(), c.made, kKept, folder, security.Seam());
        CHECK_AT(c.line, lock.error == ERROR_SUCCESS && lock.wasInstallers == c.wasInstallers);
        CHECK_AT(c.line, IdentityOf(folder.Handle()) == before);
        CHECK_AT(c.line, security.SetOn(path) == kTop && security.SetOn(path + L"\\KelVorGU\\config") == kBelow);
    }
}

TEST(AFolderThatCannotBeLockedIsRefusedUnchanged) {
    struct RefusalCase { int line; bool keepsLists; const wchar_t* refused; DWORD error; const wchar_t* failed; };
    const RefusalCase kCases[] = {
        {__LINE__, false, L"", ERROR_NOT_SUPPORTED, L""},  // FAT32, exFAT, some shares
        {__LINE__, true, L"", ERROR_ACCESS_DENIED, L""},
        {__LINE__, true, L"KelVorGU\\config", ERROR_ACCESS_DENIED, L"KelVorGU\\config"},
    };
    for (const RefusalCase& c : kCases) {
        TempFolder temp;
        const std::wstring path = MakeEarlierFolder(temp);
        HeldFolder folder;
        CHECK_AT(c.line, HoldInstallFolder(path.c_str(), folder) == ERROR_SUCCESS);
        FakeSecurity security;
        security.installersOwn = true;  // locked in place: the refusal itself is what is seen
        security.keepsLists = c.keepsLists;
        security.refusedPath = *c.refused ? path + L"\\" + c.refused : path;
        const FolderLock lock = LockInstallFolder(path.c_str(), false, kKept, folder, security.Seam());
        CHECK_AT(c.line, lock.error == c.error && lock.failedEntry == c.failed);
        if (!c.keepsLists) CHECK_AT(c.line, security.set.empty());
    }
}

TEST(AFolderThatCannotBeSwappedIsRefusedWithEverythingInPlace) {
    TempFolder temp;
    const std::wstring path = MakeEarlierFolder(temp);
    // A program holds a file without sharing its deletion: it cannot move.
    OwnedHandle holder(CreateFileW((path + L"\\misc.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    CHECK(holder.Valid());
    HeldFolder folder;
    CHECK(HoldInstallFolder(path.c_str(), folder) == ERROR_SUCCESS);
    const FileIdentity before = IdentityOf(folder.Handle());
    FakeSecurity security;
    const FolderLock lock = LockInstallFolder(path.c_str(), false, kKept, folder, security.Seam());
    CHECK(lock.error == ERROR_SHARING_VIOLATION && lock.failedEntry == L"misc.dll");
    CHECK(security.set.empty());
    CHECK(folder.IsOpen() && IdentityOf(folder.Handle()) == before);
    CHECK(EntryCount(path) == 3 && ReadBytes(path + L"\\KelVorGU\\config\\KelVorGU.txt") == "old");
    CHECK(EntryCount(temp.Path()) == 1);  // no fresh folder left beside it
}

TEST(TheKeptFoldersAreThePayloadsFoldersParentsFirst) {
    const std::vector<std::wstring> folders = PayloadFolders();
    CHECK(!folders.empty());
    for (size_t i = 0; i < folders.size(); ++i) {
        const size_t separator = folders[i].rfind(L'\\');
        if (separator == std::wstring::npos) continue;
        bool parentBefore = false;
        for (size_t j = 0; j < i; ++j) parentBefore = parentBefore || folders[j] == folders[i].substr(0, separator);
        CHECK(parentBefore);
    }
}
