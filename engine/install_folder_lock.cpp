#include "engine/install_folder_lock.h"

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>

#include "engine/install_folder.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

const wchar_t kLockedFolderAccess[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";

namespace {

// What a folder below the locked one gets: Administrators as owner, and only
// the locked list's entries, as inherited ones (nothing of its own).
const wchar_t kInheritedFolderAccess[] = L"O:BAD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;FRFX;;;BU)";

// The account that owns the system's own files.
const wchar_t kTrustedInstaller[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// The access list of a descriptor as text, so that two lists compare as the system states them.
std::wstring ListText(PSECURITY_DESCRIPTOR descriptor) {
    wchar_t* text = nullptr;
    std::wstring result;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        result = text;
        LocalFree(text);
    }
    return result;
}

class ReadSecurity {
public:
    ReadSecurity(HANDLE folder, SECURITY_INFORMATION what) {
        if (GetSecurityInfo(folder, SE_FILE_OBJECT, what, &owner, nullptr, nullptr, nullptr, &descriptor) !=
            ERROR_SUCCESS) {
            descriptor = nullptr;
            owner = nullptr;
        }
    }
    ReadSecurity(const ReadSecurity&) = delete;
    ReadSecurity& operator=(const ReadSecurity&) = delete;
    ~ReadSecurity() { LocalFree(descriptor); }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = nullptr;
};

bool OwnedByInstallers(HANDLE folder) {
    const ReadSecurity security(folder, OWNER_SECURITY_INFORMATION);
    if (!security.owner || !IsValidSid(security.owner)) return false;
    if (IsWellKnownSid(security.owner, WinBuiltinAdministratorsSid) || IsWellKnownSid(security.owner, WinLocalSystemSid)) {
        return true;
    }
    PSID trustedInstaller = nullptr;
    if (!ConvertStringSidToSidW(kTrustedInstaller, &trustedInstaller)) return false;
    const bool same = EqualSid(security.owner, trustedInstaller) != FALSE;
    LocalFree(trustedInstaller);
    return same;
}

bool HasLockedList(HANDLE folder) {
    const ReadSecurity security(folder, DACL_SECURITY_INFORMATION);
    const SecurityDescriptor locked(kLockedFolderAccess);
    return security.descriptor && locked.Get() && ListText(security.descriptor) == ListText(locked.Get());
}

bool VolumeKeepsAccessLists(HANDLE folder) {
    DWORD flags = 0;
    return GetVolumeInformationByHandleW(folder, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_PERSISTENT_ACLS);
}

DWORD SetOwnerAndList(HANDLE folder, PSECURITY_DESCRIPTOR descriptor) {
    return SetKernelObjectSecurity(folder, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, descriptor)
               ? ERROR_SUCCESS
               : GetLastError();
}

// Moves every entry of from into to. On a failure the entries moved so far
// go back, and its error is returned with the entry's name in failed. A link
// that cannot be moved as a link (Wine's link to a file) stays behind,
// outside the install.
DWORD MoveEveryEntry(const HeldFolder& from, const HeldFolder& to, std::wstring* failed = nullptr) {
    std::vector<std::wstring> moved;
    std::vector<std::wstring> names;
    from.ForEachEntry([&names](const wchar_t* name, EntryKind) { names.emplace_back(name); });
    for (const std::wstring& name : names) {
        const DWORD error = from.MoveEntry(name.c_str(), to);
        if (error == ERROR_SUCCESS) moved.push_back(name);
        if (error == ERROR_SUCCESS || error == ERROR_CANT_RESOLVE_FILENAME) continue;
        for (const std::wstring& back : moved) to.MoveEntry(back.c_str(), from);
        if (failed) *failed = name;
        return error;
    }
    return ERROR_SUCCESS;
}

// Opens the child folder name of parent only when it is still the folder expected.
DWORD OpenExpected(const HeldFolder& parent, const std::wstring& name, const FileIdentity& expected,
                   HeldFolder& child) {
    const DWORD error = parent.OpenChild(name.c_str(), false, child);
    if (error != ERROR_SUCCESS) return error;
    if (IdentityOf(child.Handle()) == expected) return ERROR_SUCCESS;
    child.Close();
    return ERROR_ACCESS_DENIED;
}

// Puts a fresh folder (made with access; null inherits from parent) in the
// place of held, the child name of parent, with all of held's entries in it:
// whoever opened the old folder earlier holds a handle of a folder that is
// gone. held then holds the fresh one. On a failure everything goes back
// where it was as far as it can, and held holds the old folder again; failed
// gets the name of an entry that would not move.
DWORD SwapForFresh(const HeldFolder& parent, const std::wstring& name, HeldFolder& held, PSECURITY_DESCRIPTOR access,
                   std::wstring& failed) {
    const FileIdentity oldIdentity = IdentityOf(held.Handle());
    std::wstring freshName;
    HeldFolder fresh;
    DWORD error = parent.MakeFreshChild(access, freshName, fresh);
    if (error != ERROR_SUCCESS) return error;
    const FileIdentity freshIdentity = IdentityOf(fresh.Handle());
    error = MoveEveryEntry(held, fresh, &failed);
    if (error == ERROR_SUCCESS) {
        // Both holds share no deletion, which a rename needs: from here the
        // identities stand in for them.
        held.Close();
        fresh.Close();
        const std::wstring oldName = freshName + L".old";
        error = parent.RenameChildFolder(name.c_str(), oldName.c_str(), oldIdentity);
        if (error == ERROR_SUCCESS) {
            error = parent.RenameChildFolder(freshName.c_str(), name.c_str(), freshIdentity);
            if (error == ERROR_SUCCESS) {
                parent.RemoveEmptyFolder(oldName.c_str());  // stays only when something could not leave it
                return OpenExpected(parent, name, freshIdentity, held);
            }
            parent.RenameChildFolder(oldName.c_str(), name.c_str(), oldIdentity);
        }
        if (OpenExpected(parent, name, oldIdentity, held) == ERROR_SUCCESS &&
            OpenExpected(parent, freshName, freshIdentity, fresh) == ERROR_SUCCESS) {
            MoveEveryEntry(fresh, held);
        }
    }
    fresh.Close();
    parent.RemoveEmptyFolder(freshName.c_str());
    return error;
}

// Makes one held folder the installer's: swapped for a fresh one (made with
// freshAccess) when it was somebody else's, then given owner and list as in
// access. failed gets the name of an entry inside it that kept it from the swap.
DWORD MakeInstallers(const HeldFolder& parent, const std::wstring& name, HeldFolder& held, bool madeNow,
                     const wchar_t* access, PSECURITY_DESCRIPTOR freshAccess, const FolderSecurity& security,
                     std::wstring& failed) {
    const SecurityDescriptor descriptor(access);
    if (!descriptor.Get()) return GetLastError();
    if (!madeNow && !security.ownedByInstallers(held.Handle())) {
        const DWORD error = SwapForFresh(parent, name, held, freshAccess, failed);
        if (error != ERROR_SUCCESS) return error;
    }
    return security.set(held.Handle(), descriptor.Get());
}

}  // namespace

const FolderSecurity& SystemFolderSecurity() {
    static const FolderSecurity system{VolumeKeepsAccessLists, OwnedByInstallers, HasLockedList, SetOwnerAndList};
    return system;
}

std::vector<std::wstring> PayloadFolders() {
    std::vector<std::wstring> folders;
    const auto& list = installManifest.payloadFiles;
    for (int i = 0; i < list.count; ++i) {
        wchar_t entry[kPathSize];
        if (!NarrowToWide(list.entries[i], entry, kPathSize)) continue;
        const std::wstring text = entry;
        for (size_t separator = text.find_first_of(L"/\\"); separator != std::wstring::npos;
             separator = text.find_first_of(L"/\\", separator + 1)) {
            std::wstring folder = text.substr(0, separator);
            std::replace(folder.begin(), folder.end(), L'/', L'\\');
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        }
    }
    return folders;
}

FolderLock LockInstallFolder(const wchar_t* nativeFolder, bool madeNow, const std::vector<std::wstring>& keptFolders,
                             HeldFolder& folder, const FolderSecurity& security) {
    FolderLock lock;
    if (!security.volumeKeepsAccessLists(folder.Handle())) {
        lock.error = ERROR_NOT_SUPPORTED;
        return lock;
    }
    lock.wasInstallers = !madeNow && security.ownedByInstallers(folder.Handle()) && security.hasLockedList(folder.Handle());
    HeldFolder parent;
    std::wstring name;
    lock.error = parent.OpenParentOf(nativeFolder, name);
    const SecurityDescriptor locked(kLockedFolderAccess);
    if (lock.error == ERROR_SUCCESS) {
        lock.error = MakeInstallers(parent, name, folder, madeNow, kLockedFolderAccess, locked.Get(), security,
                                    lock.failedEntry);
    }
    if (lock.error != ERROR_SUCCESS) return lock;
    for (const std::wstring& kept : keptFolders) {
        EntryPlace place;
        HeldFolder child;
        // A folder missing or a link on the way is made anew by the payload, locked from its start.
        if (FindEntryPlace(folder, kept, false, place) != ERROR_SUCCESS ||
            place.folder->Look(place.name.c_str()) != EntryKind::Folder ||
            place.folder->OpenChild(place.name.c_str(), false, child) != ERROR_SUCCESS) {
            continue;
        }
        // A fresh folder below inherits from the locked one above it.
        std::wstring failed;
        lock.error = MakeInstallers(*place.folder, place.name, child, false, kInheritedFolderAccess, nullptr, security,
                                    failed);
        if (lock.error != ERROR_SUCCESS) {
            lock.failedEntry = failed.empty() ? kept : kept + L"\\" + failed;
            return lock;
        }
    }
    return lock;
}
