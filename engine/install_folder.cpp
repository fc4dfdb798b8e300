#include "engine/install_folder.h"

#include <aclapi.h>
#include <sddl.h>

#include "engine/file_primitives.h"
#include "engine/system_folders.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

namespace {

// As Program Files keeps its folders: SYSTEM and Administrators change
// everything, Users read and run, nothing inherited from the drive (which lets
// every signed-in user change what is made there), and all of it inherited by
// what lies below. Administrators own it.
const wchar_t kLockedAccess[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";

struct LockedAccess {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    LockedAccess() {
        ConvertStringSecurityDescriptorToSecurityDescriptorW(kLockedAccess, SDDL_REVISION_1, &descriptor, nullptr);
    }
    ~LockedAccess() { LocalFree(descriptor); }
};

// The owner and the list of descriptor set on the held folder; inheritable
// entries reach what already lies below it as well.
DWORD Lock(const HeldFolder& folder, PSECURITY_DESCRIPTOR descriptor) {
    PSID owner = nullptr;
    PACL list = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present) {
        return ERROR_INVALID_SECURITY_DESCR;
    }
    return SetSecurityInfo(folder.Handle(), SE_FILE_OBJECT,
                           OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                               PROTECTED_DACL_SECURITY_INFORMATION,
                           owner, nullptr, list, nullptr);
}

// Whether the folder the handle holds, as the system resolves it now, may be
// installed into; a name without a code page 936 form of at most kPathSize
// bytes is judged by its text alone.
bool OpenedFolderAccepted(const HeldFolder& folder) {
    const std::wstring opened = folder.FinalPath();
    char narrow[kPathSize];
    if (opened.empty() || !WideToNarrowExact(opened.c_str(), narrow, kPathSize)) return true;
    return !IsProtectedInstallFolder(narrow);
}

}  // namespace

DWORD HoldInstallFolder(const wchar_t* nativeFolder, HeldFolder& folder) {
    CreateParentFolders(nativeFolder);  // the parents only: the last name is made below, locked
    const LockedAccess access;
    if (!access.descriptor) return GetLastError();
    DWORD error = folder.Open(nativeFolder, access.descriptor);
    if (error == ERROR_SUCCESS && !OpenedFolderAccepted(folder)) error = ERROR_ACCESS_DENIED;
    if (error == ERROR_SUCCESS) {
        // A volume that keeps no access lists takes none; the held handles still keep links out.
        Lock(folder, access.descriptor);
    }
    if (error != ERROR_SUCCESS) folder.Close();
    return error;
}

DWORD FindEntryPlace(const HeldFolder& root, const std::wstring& entry, bool create, EntryPlace& place,
                     size_t* failedLength) {
    place.below.Close();
    place.folder = &root;
    size_t start = 0;
    for (size_t separator; (separator = entry.find_first_of(L"/\\", start)) != std::wstring::npos;
         start = separator + 1) {
        if (separator == start) continue;  // doubled separators name no folder
        HeldFolder next;
        const DWORD error = place.folder->OpenChild(entry.substr(start, separator - start).c_str(), create, next);
        if (error != ERROR_SUCCESS) {
            if (failedLength) *failedLength = separator;
            place.folder = nullptr;
            place.below.Close();
            return error;
        }
        place.below = std::move(next);
        place.folder = &place.below;
    }
    place.name = entry.substr(start);
    return ERROR_SUCCESS;
}

DWORD WriteResourceInto(const HeldFolder& folder, const wchar_t* name, int number, const wchar_t* type,
                        FileIdentity* written, bool* renameOnly) {
    if (renameOnly) *renameOnly = false;
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(number), type);
    if (!resource) return folder.ReplaceFile(name, nullptr, 0, written, renameOnly);  // this build has none: an empty file
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(nullptr, resource);
    if (!bytes && size) return GetLastError();
    // Straight from the mapped resource, in one write call.
    return folder.ReplaceFile(name, bytes, size, written, renameOnly);
}

DWORD StageResourceInto(const HeldFolder& folder, int number, const wchar_t* type, StagedFile& staged) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(number), type);
    if (!resource) return folder.Stage(nullptr, 0, staged);  // this build has none: an empty file
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(nullptr, resource);
    if (!bytes && size) return GetLastError();
    return folder.Stage(bytes, size, staged);
}
