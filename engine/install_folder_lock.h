#pragma once
// Making the held install folder the installer's, once the room check has
// passed and before anything in it changes: the folder and every folder of
// the payload below it end with Administrators as owner and the locked list
// (inherited below the top), and none of them is an object that somebody
// else opened earlier with the right to change its list.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/held_folder.h"
#include "platform/security_descriptor.h"

// As Program Files keeps its folders: SYSTEM and Administrators change
// everything, Users read and run, nothing inherited from the drive (which lets
// every signed-in user change what is made there), and all of it inherited by
// what lies below. Administrators own it.
extern const wchar_t kLockedFolderAccess[];

// What the lock asks of a folder's security, through its held handle: the
// system's calls, or a test's stand-in where the system (Wine) keeps no owners
// or access lists.
struct FolderSecurity {
    std::function<bool(HANDLE folder)> volumeKeepsAccessLists;
    // Owned by Administrators, SYSTEM or TrustedInstaller: nobody else may have changed its list.
    std::function<bool(HANDLE folder)> ownedByInstallers;
    std::function<bool(HANDLE folder)> hasLockedList;
    // Owner and list as given, on this object alone: nothing is handed down to
    // what lies below it (the system's NtSetSecurityObject, unlike
    // SetSecurityInfo, which rewrites the whole tree).
    std::function<DWORD(HANDLE folder, PSECURITY_DESCRIPTOR descriptor)> set;
};
const FolderSecurity& SystemFolderSecurity();

// The folders below the install folder that the payload keeps, parents first
// ("KelVorGU", "KelVorGU\config", ...), from the manifest's payload table.
std::vector<std::wstring> PayloadFolders();

struct FolderLock {
    DWORD error = ERROR_SUCCESS;
    // Below the install folder, the folder that failed, or the entry that kept
    // a folder from its swap; empty for the folder itself.
    std::wstring failedEntry;
    // The folder was the installer's before this install: owned by
    // Administrators, SYSTEM or TrustedInstaller with the locked list. Never
    // for a folder this install made, nor under Wine, which keeps no owners.
    bool wasInstallers = false;
};

// Locks the held install folder nativeFolder (made by this install when
// madeNow) and the kept folders below it that exist. A folder owned by anyone
// else is not changed in place: a fresh folder with the locked list takes its
// entries, its name and its place in folder (see the README). Entries the
// install does not know keep their own security: only the install's folders
// get the list. Refused (error set) on a volume without access lists, or
// where a lock or a swap fails: the folder then stays changeable by others
// and nothing of the install may run from it.
FolderLock LockInstallFolder(const wchar_t* nativeFolder, bool madeNow, const std::vector<std::wstring>& keptFolders,
                             HeldFolder& folder, const FolderSecurity& security = SystemFolderSecurity());
