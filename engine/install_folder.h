#pragma once
// The install folder as the install worker holds it: opened once, not through
// a link, locked to administrators before anything in it changes
// (install_folder_lock.h), and every
// entry below it reached relative to held folders, never through a link.

#include <windows.h>

#include <string>

#include "platform/held_folder.h"

// Opens the install folder nativeFolder (its parents are made when missing and
// may be links), making it when missing with the locked access list in the
// same call; made tells whether it did. Refused with ERROR_ACCESS_DENIED when
// the folder itself is a link, or when the folder it would be or has opened
// is a drive root or a system folder, and with ERROR_NOT_SUPPORTED on a
// volume that keeps no access lists: nothing is made for a folder refused
// so. Locking an existing folder is a step of its own (install_folder_lock.h).
DWORD HoldInstallFolder(const wchar_t* nativeFolder, HeldFolder& folder, bool* made = nullptr);

// Where an entry below the install folder lies: its folder, held, and its last name.
struct EntryPlace {
    const HeldFolder* folder = nullptr;  // the root itself or below
    HeldFolder below;                    // the entry's folder when it is not the root
    std::wstring name;
};

// Opens the folder that holds entry (relative to root, "/" or "\" separated).
// With create, missing folders are made and a link on the way is removed as a
// link and made a real folder; without it, a missing folder or a link on the
// way fails. failedLength, on a failure, gets the length of the entry's text
// up to the folder that failed.
DWORD FindEntryPlace(const HeldFolder& root, const std::wstring& entry, bool create, EntryPlace& place,
                     size_t* failedLength = nullptr);

// Writes resource (number, type) of this program as name in folder, through a
// temporary file renamed into place; a missing resource leaves an empty file.
// renameOnly as for HeldFolder::ReplaceFile.
DWORD WriteResourceInto(const HeldFolder& folder, const wchar_t* name, int number, const wchar_t* type,
                        FileIdentity* written, bool* renameOnly = nullptr);

// Stages resource (number, type) of this program in folder under a temporary
// name, straight from the mapped resource in one write call; a missing
// resource stages an empty file.
DWORD StageResourceInto(const HeldFolder& folder, int number, const wchar_t* type, StagedFile& staged);
