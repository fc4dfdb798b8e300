#include "engine/install_folder.h"

#include "engine/file_primitives.h"
#include "engine/install_folder_lock.h"
#include "engine/system_folders.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"
#include "platform/owned_handle.h"

namespace {

// Whether a folder of this resolved path may be installed into; a name
// without a code page 936 form of at most kPathSize bytes is judged by its
// text alone.
bool ResolvedFolderAccepted(const std::wstring& resolved) {
    char narrow[kPathSize];
    if (resolved.empty() || !WideToNarrowExact(resolved.c_str(), narrow, kPathSize)) return true;
    return !IsProtectedInstallFolder(narrow);
}

// The folder nativeFolder will be, judged before anything of it is made: its
// nearest folder that exists, as the system resolves it (links seen
// through), with the names still to be made. Refused like a system folder
// when that lies inside one; refused too on a volume that keeps no access
// lists, where the folder could never be locked.
DWORD JudgeBeforeMaking(const wchar_t* nativeFolder) {
    std::wstring existing = nativeFolder;
    while (existing.size() > 1 && (existing.back() == L'\\' || existing.back() == L'/')) existing.pop_back();
    std::wstring missing;
    for (;;) {
        const std::wstring opened = existing.back() == L':' ? existing + L"\\" : existing;
        OwnedHandle nearest(CreateFileW(opened.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (nearest) {
            DWORD flags = 0;
            if (GetVolumeInformationByHandleW(nearest.Get(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
                !(flags & FILE_PERSISTENT_ACLS)) {
                return ERROR_NOT_SUPPORTED;
            }
            std::wstring resolved = FinalPathOf(nearest.Get());
            if (!resolved.empty() && !missing.empty()) {
                if (resolved.back() == L'\\') resolved.pop_back();
                resolved += missing;
            }
            return ResolvedFolderAccepted(resolved) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
        }
        const size_t separator = existing.find_last_of(L"\\/");
        // Nothing of it opens (a share's server name, say): judged once opened.
        if (separator == std::wstring::npos || separator < 2) return ERROR_SUCCESS;
        missing = L"\\" + existing.substr(separator + 1) + missing;
        existing.resize(separator);
    }
}

}  // namespace

DWORD HoldInstallFolder(const wchar_t* nativeFolder, HeldFolder& folder, bool* made) {
    if (made) *made = false;
    DWORD error = JudgeBeforeMaking(nativeFolder);
    if (error != ERROR_SUCCESS) return error;
    CreateParentFolders(nativeFolder);  // the parents only: the last name is made below, locked
    const SecurityDescriptor access(kLockedFolderAccess);
    if (!access.Get()) return GetLastError();
    error = folder.Open(nativeFolder, access.Get(), made);
    // Judged again by the folder it opened: a link above it may have changed meanwhile.
    if (error == ERROR_SUCCESS && !ResolvedFolderAccepted(folder.FinalPath())) error = ERROR_ACCESS_DENIED;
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
