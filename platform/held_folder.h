#pragma once
// A folder held open by handle, and everything done below it relative to that
// handle. The installer runs elevated in folders that unprivileged programs
// may change while it works: a name looked up by its text path can be a link,
// a hard link or a folder swapped in between the look and the use. So each
// folder is opened once, without following a link at its own name and without
// delete sharing (it cannot be renamed or removed while held), and every child
// is opened, made, replaced and deleted relative to that handle, never through
// a link.

#include <windows.h>

#include "platform/owned_handle.h"

#include <functional>
#include <string>

#include "platform/owned_handle.h"

// Which file a handle names: its volume and its file number on that volume.
// Two handles with the same identity name the same file, whatever their paths.
struct FileIdentity {
    DWORD volume = 0;
    ULONGLONG index = 0;
    bool Known() const { return volume != 0 || index != 0; }
    bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the file behind an open handle; an unknown one when it cannot be read.
FileIdentity IdentityOf(HANDLE file);

// The file or folder behind an open handle as the system resolves it now
// (links seen through), without the "\\?\" prefix; empty when unknown.
std::wstring FinalPathOf(HANDLE handle);

// Whether the status of an open says the name is no longer there: it went
// between its listing and its opening (another program removed it meanwhile:
// STATUS_OBJECT_NAME_NOT_FOUND or STATUS_NO_SUCH_FILE), or its deletion is
// already pending and waits for another handle to close (STATUS_DELETE_PENDING,
// which Windows gives every open of such a file). A deletion takes it as done.
bool NameIsGoneOrGoing(LONG status);

// Whether name is one of the temporary names this installer gives a file
// before it is renamed into place: "~kelvor-", eight hexadecimal digits,
// ".tmp", letter case aside. Nothing else is ever taken for one.
bool IsOwnTemporaryName(const wchar_t* name);

// A file written whole under a temporary name in a held folder, held open
// sharing nothing (no program can change, rename or delete it meanwhile)
// until it is renamed over its name, scheduled for the next restart or
// discarded. Closing it without either keeps the file.
class StagedFile {
public:
    bool Staged() const { return file.Valid(); }
    const std::wstring& TemporaryName() const { return temporaryName; }

private:
    friend class HeldFolder;
    OwnedHandle file;
    std::wstring temporaryName;
};

// What a name inside a held folder is.
enum class EntryKind { Missing, File, Folder, Link };

// What an entry of these attributes and reparse tag is. Only a reparse point
// whose tag is a name surrogate (symbolic link, junction or mount point: the
// entry stands for another one) is a link; other reparse points (cloud
// placeholders, deduplicated or compressed files) are the files and folders
// they show. INVALID_FILE_ATTRIBUTES is a missing entry.
EntryKind KindOfEntry(DWORD attributes, DWORD reparseTag);

class HeldFolder {
public:
    HeldFolder() = default;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    ~HeldFolder();

    // Opens the folder at path (the folders above it may be links; the folder
    // itself may not be one). With access, a missing folder is made with that
    // security descriptor in the same call (its parent must exist); made, when
    // given, tells whether this call made it. Returns ERROR_SUCCESS,
    // ERROR_ACCESS_DENIED for a link, ERROR_DIRECTORY for a file, or the
    // system's error.
    DWORD Open(const wchar_t* path, PSECURITY_DESCRIPTOR access = nullptr, bool* made = nullptr);

    // Opens the folder at path by its text (links on the way seen through) to
    // look into it and make entries in it, sharing everything: it may be
    // renamed while held, and it may itself be a link.
    DWORD OpenShared(const wchar_t* path);

    // OpenShared on the folder that holds path; name gets path's last name.
    DWORD OpenParentOf(const wchar_t* path, std::wstring& name);

    // Opens (and with create, makes when missing) the child folder name below
    // this one. A child that is a link is removed as a link first and a real
    // folder made in its place when create is set; otherwise
    // ERROR_ACCESS_DENIED. A file at the name gives ERROR_DIRECTORY.
    DWORD OpenChild(const wchar_t* name, bool create, HeldFolder& child) const;

    // Writes size bytes to a fresh file of a temporary name in this folder,
    // in one write call, and renames it over name (replacing a file, a hard
    // link or a file link at the name as a name: nothing is written through
    // it). On failure the earlier file at name stays whole and the temporary
    // one is gone. written, when given, gets the identity of the new file.
    // renameOnly, when given, tells a failure of the rename alone (the new
    // bytes were all written; the name is held by a program, or refused) from
    // one of making or writing the temporary file (the volume is full, say).
    DWORD ReplaceFile(const wchar_t* name, const void* bytes, DWORD size, FileIdentity* written = nullptr,
                      bool* renameOnly = nullptr) const;

    // Writes size bytes to a fresh file of a temporary name in this folder, in
    // one write call, and keeps it open as staged. On failure nothing of it
    // stays.
    DWORD Stage(const void* bytes, DWORD size, StagedFile& staged) const;

    // Renames the staged file over name in this folder (a file, a hard link
    // or a file link at the name is replaced as a name). A read-only file at
    // the name is replaced too: the rename ignores the attribute where
    // Windows can (Windows 10 1809 on), else the attribute is cleared first
    // and put back when the rename still fails. On success written, when
    // given, gets the new file's identity and staged is done; on failure it
    // stays staged, so that it can be tried again.
    DWORD Commit(StagedFile& staged, const wchar_t* name, FileIdentity* written = nullptr) const;

    // Removes the staged file.
    void Discard(StagedFile& staged) const;

    // Leaves the staged file in place and has Windows rename it over name at
    // the next restart (MOVEFILE_DELAY_UNTIL_REBOOT, replacing the file).
    DWORD CommitAtRestart(StagedFile& staged, const wchar_t* name) const;

    // Deletes the files of this installer's temporary names that a cut-off
    // install left here; one another install holds staged stays.
    void RemoveOwnTemporaryFiles() const;

    // Deletes the entry name: a file, a link as a link, a folder with
    // everything inside it (depth first, never descending into a link). A
    // missing entry is no failure, nor a file whose deletion waits for
    // another program to close it. Returns the first error met.
    DWORD Delete(const wchar_t* name) const;

    // Deletes name only when it is a file, or a link as a link; a folder at
    // the name is something else and stays (ERROR_DIRECTORY).
    DWORD DeleteIfFile(const wchar_t* name) const;

    // Deletes name only when it is a folder, with everything inside it, or a
    // link as a link (never followed); a file at the name stays (ERROR_DIRECTORY).
    DWORD DeleteIfFolder(const wchar_t* name) const;

    // Removes the child folder name only when it is empty (ERROR_DIR_NOT_EMPTY
    // otherwise); a link is removed as a link. A missing entry is no failure.
    DWORD RemoveEmptyFolder(const wchar_t* name) const;

    // Reads up to size bytes from the start of the file name (not through a
    // link at the name) into bytes; read gets how many came.
    DWORD ReadFileStart(const wchar_t* name, void* bytes, DWORD size, DWORD& read) const;

    // What name is, without following it.
    EntryKind Look(const wchar_t* name) const;

    // Calls visit with the name and kind of every entry but "." and "..".
    void ForEachEntry(const std::function<void(const wchar_t* name, EntryKind kind)>& visit) const;

    // Makes the new, empty child folder name (ERROR_ALREADY_EXISTS when
    // anything has that name), with access as its security descriptor (null:
    // inherited from this folder), and holds it.
    DWORD MakeChild(const wchar_t* name, PSECURITY_DESCRIPTOR access, HeldFolder& child) const;

    // MakeChild under an unused temporary name, which name gets.
    DWORD MakeFreshChild(PSECURITY_DESCRIPTOR access, std::wstring& name, HeldFolder& child) const;

    // Opens the file name below this folder, never following a link at the
    // name; with create, only a new file is made (ERROR_ALREADY_EXISTS when
    // anything has that name).
    DWORD OpenFile(const wchar_t* name, ACCESS_MASK access, DWORD sharing, bool create, OwnedHandle& file) const;

    // Moves the entry name (a link as the link) into the folder to, under the
    // same name; never over an entry there. An entry that resolves to another
    // place than its own (how Wine shows a link to a file) is not moved:
    // ERROR_CANT_RESOLVE_FILENAME.
    DWORD MoveEntry(const wchar_t* name, const HeldFolder& to) const;

    // Renames the child folder name to newName (never over an entry) only
    // while it is still the folder expected; ERROR_ACCESS_DENIED otherwise.
    DWORD RenameChildFolder(const wchar_t* name, const wchar_t* newName, const FileIdentity& expected) const;

    // Sets the owner and access list of the folder itself (the handle holds
    // WRITE_DAC and WRITE_OWNER), as a whole descriptor: protected lists stay protected.
    DWORD SetSecurity(PSECURITY_DESCRIPTOR access) const;

    // The folder as the system resolves it now (links above it seen through),
    // without the "\\?\" prefix; empty when unknown.
    std::wstring FinalPath() const;

    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return handle; }
    void Close();

private:
    enum class Deletable { Any, FileOnly, FolderOnly };
    DWORD DeleteEntry(const wchar_t* name, Deletable what) const;

    // The child folder opened to be deleted: with the right to delete it, and
    // sharing deletion, so that its entries can go before it does.
    DWORD OpenChildToDelete(const wchar_t* name, HeldFolder& child) const;

    HANDLE handle = INVALID_HANDLE_VALUE;
};
