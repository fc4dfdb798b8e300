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

#include <functional>
#include <string>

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

// Whether the status of an open says the name is no longer there: it went
// between its listing and its opening (another program removed it meanwhile:
// STATUS_OBJECT_NAME_NOT_FOUND or STATUS_NO_SUCH_FILE), or its deletion is
// already pending and waits for another handle to close (STATUS_DELETE_PENDING,
// which Windows gives every open of such a file). A deletion takes it as done.
bool NameIsGoneOrGoing(LONG status);

// What a name inside a held folder is.
enum class EntryKind { Missing, File, Folder, Link };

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
    // security descriptor in the same call (its parent must exist). Returns
    // ERROR_SUCCESS, ERROR_ACCESS_DENIED for a link, ERROR_DIRECTORY for a
    // file, or the system's error.
    DWORD Open(const wchar_t* path, PSECURITY_DESCRIPTOR access = nullptr);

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
