#include "engine/install_folder.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <string>

#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

// The owner and access list of the held folder as text, read through its handle.
std::wstring SecurityText(const HeldFolder& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(folder.Handle(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                        nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return L"";
    }
    wchar_t* text = nullptr;
    std::wstring result;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        result = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return result;
}

// SYSTEM and Administrators change everything, Users read and run; nothing
// inherited from above, everything handed down.
const wchar_t kLocked[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// Whether this system keeps the access list a folder is made with: one made
// with a list of its own is read back. A probe that cannot make its folder fails the test.
bool KeepsAccessLists(const TempFolder& temp) {
    const wchar_t kProbe[] = L"D:P(A;OICI;FA;;;SY)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    CHECK(ConvertStringSecurityDescriptorToSecurityDescriptorW(kProbe, SDDL_REVISION_1, &descriptor, nullptr));
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    const std::wstring path = temp / L"access-probe";
    const bool made = CreateDirectoryW(path.c_str(), &attributes) != FALSE;
    LocalFree(descriptor);
    CHECK(made);
    HeldFolder probe;
    CHECK(probe.Open(path.c_str()) == ERROR_SUCCESS);
    const std::wstring text = SecurityText(probe);
    return text.find(L"D:P(A;OICI;FA;;;SY)") != std::wstring::npos;
}

void CheckLocked(const TempFolder& temp, const HeldFolder& folder) {
    const std::wstring text = SecurityText(folder);
    if (!KeepsAccessLists(temp)) {
        // Wine reads back a list made up from the Unix permissions, whatever was set.
        std::printf("skipped: this system keeps no access lists (the install folder reads back %ls)\n", text.c_str());
        return;
    }
    CHECK(text == kLocked);
}

}  // namespace

TEST(AFolderTheInstallMakesIsLockedToAdministrators) {
    TempFolder temp;
    const std::wstring path = temp / L"new\\kelvor";  // the parent is made too
    HeldFolder folder;
    CHECK(HoldInstallFolder(path.c_str(), folder) == ERROR_SUCCESS && folder.IsOpen() && IsFolder(path));
    CheckLocked(temp, folder);
    // Held: no other program renames or removes it while the install works.
    CHECK(!MoveFileExW(path.c_str(), (temp / L"moved").c_str(), 0));
}

TEST(AnExistingFolderIsLockedBeforeAnythingInItChanges) {
    TempFolder temp;
    const std::wstring path = temp / L"kelvor";
    CHECK(CreateDirectoryW(path.c_str(), nullptr) && WriteBytes(path + L"\\keep.txt", "kept"));
    HeldFolder folder;
    CHECK(HoldInstallFolder((path + L"\\").c_str(), folder) == ERROR_SUCCESS);
    CheckLocked(temp, folder);
    CHECK(ReadBytes(path + L"\\keep.txt") == "kept");
}

TEST(AFolderThatResolvesInsideWindowsOrIsAFileIsNotHeld) {
    TempFolder temp;
    wchar_t windows[MAX_PATH];
    CHECK(GetWindowsDirectoryW(windows, MAX_PATH) > 0);
    // Judged by the folder it would be before anything of it is made: neither it nor a parent is made.
    const std::wstring inside = std::wstring(windows) + L"\\kelvor-install-folder-test";
    HeldFolder folder;
    CHECK(HoldInstallFolder(inside.c_str(), folder) == ERROR_ACCESS_DENIED && !folder.IsOpen());
    CHECK(!Exists(inside));
    CHECK(HoldInstallFolder((inside + L"\\below").c_str(), folder) == ERROR_ACCESS_DENIED && !folder.IsOpen());
    CHECK(!Exists(inside));
    RemoveDirectoryW(inside.c_str());
    CHECK(WriteBytes(temp / L"file", "x"));
    CHECK(HoldInstallFolder((temp / L"file").c_str(), folder) == ERROR_DIRECTORY && !folder.IsOpen());
}

TEST(EntryPlacesAreReachedWithoutLeavingTheHeldFolder) {
    TempFolder temp;
    HeldFolder root;
    CHECK(root.Open(temp.Path().c_str()) == ERROR_SUCCESS);
    EntryPlace place;
    size_t failedLength = 0;
    CHECK(FindEntryPlace(root, L"a/b\\c.txt", false, place, &failedLength) == ERROR_PATH_NOT_FOUND);
    CHECK(failedLength == 1 && place.folder == nullptr);
    CHECK(FindEntryPlace(root, L"a/b\\c.txt", true, place) == ERROR_SUCCESS && place.name == L"c.txt");
    CHECK(IsFolder(temp / L"a\\b"));
    CHECK(place.folder->ReplaceFile(place.name.c_str(), "x", 1) == ERROR_SUCCESS);
    CHECK(ReadBytes(temp / L"a\\b\\c.txt") == "x");
    CHECK(FindEntryPlace(root, L"top.txt", false, place) == ERROR_SUCCESS && place.folder == &root);
    CHECK(WriteBytes(temp / L"a\\file", "f"));
    CHECK(FindEntryPlace(root, L"a/file/x.txt", true, place, &failedLength) == ERROR_DIRECTORY);
    CHECK(failedLength == 6);
}
