#include "platform/held_folder.h"

#include "platform/owned_handle.h"

#include <strsafe.h>
#include <winternl.h>

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/owned_handle.h"

namespace {

// What this process may do with a folder it holds: list, make and remove
// entries, and give it an owner and an access list. No other program may
// delete or rename it while it is held. The right to delete the folder itself
// is asked only to delete it: a program whose current folder it is (a client
// or an updater started there) shares no deletion, and holds no right that
// this handle refuses to share.
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY |
                                      FILE_DELETE_CHILD | FILE_READ_ATTRIBUTES | READ_CONTROL | WRITE_DAC |
                                      WRITE_OWNER | SYNCHRONIZE;
constexpr ULONG kFolderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

constexpr ULONG kOpenNoLink = 0x00200000;       // FILE_OPEN_REPARSE_POINT
constexpr ULONG kDirectory = 0x00000001;        // FILE_DIRECTORY_FILE
constexpr ULONG kNonDirectory = 0x00000040;     // FILE_NON_DIRECTORY_FILE
constexpr ULONG kSynchronous = 0x00000020;      // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kOpen = 1, kCreate = 2, kOpenIf = 3;  // FILE_OPEN, FILE_CREATE, FILE_OPEN_IF
constexpr ULONG_PTR kFileCreated = 2;          // FILE_CREATED, in IO_STATUS_BLOCK.Information
constexpr LONG kNoMoreFiles = static_cast<LONG>(0x80000006);
constexpr LONG kNoSuchFile = static_cast<LONG>(0xC000000F);
constexpr LONG kNameNotFound = static_cast<LONG>(0xC0000034);     // STATUS_OBJECT_NAME_NOT_FOUND
constexpr LONG kSharingViolation = static_cast<LONG>(0xC0000043);
constexpr LONG kDeletePending = static_cast<LONG>(0xC0000056);
constexpr LONG kNameCollision = static_cast<LONG>(0xC0000035);
constexpr int kFileFullDirectoryInformation = 2;
constexpr int kFileRenameInformation = 10;
constexpr int kFileDispositionInformation = 13;
constexpr int kFileRenameInformationEx = 65;
constexpr ULONG kRenameReplaceIfExists = 0x1;         // FILE_RENAME_REPLACE_IF_EXISTS
constexpr ULONG kRenameIgnoreReadOnly = 0x40;         // FILE_RENAME_IGNORE_READONLY_ATTRIBUTE
constexpr LONG kAccessDenied = static_cast<LONG>(0xC0000022);

using NtCreateFileFn = LONG(NTAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, IO_STATUS_BLOCK*, LARGE_INTEGER*,
                                    ULONG, ULONG, ULONG, ULONG, void*, ULONG);
using NtQueryDirectoryFileFn = LONG(NTAPI*)(HANDLE, HANDLE, void*, void*, IO_STATUS_BLOCK*, void*, ULONG, int,
                                            BOOLEAN, UNICODE_STRING*, BOOLEAN);
using NtSetInformationFileFn = LONG(NTAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, int);
using RtlNtStatusToDosErrorFn = ULONG(NTAPI*)(LONG);

struct DirectoryEntry {  // FILE_FULL_DIR_INFORMATION
    ULONG nextEntryOffset;
    ULONG fileIndex;
    LARGE_INTEGER creationTime, lastAccessTime, lastWriteTime, changeTime, endOfFile, allocationSize;
    ULONG fileAttributes;
    ULONG fileNameLength;
    ULONG eaSize;  // for a reparse point, its reparse tag instead
    WCHAR fileName[1];
};

// An entry's attributes with its reparse tag, as the listing gives them.
struct ListedEntry {
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    DWORD reparseTag = 0;
};

ListedEntry ListedOf(const DirectoryEntry& entry) {
    const bool reparse = (entry.fileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return ListedEntry{entry.fileAttributes, reparse ? entry.eaSize : 0};
}

// FILE_RENAME_INFORMATION with room for a name. Its first member is the
// BOOLEAN ReplaceIfExists of FileRenameInformation or the ULONG Flags of
// FileRenameInformationEx, in one union: a flags word of 1 reads as TRUE.
struct RenameRequest {
    ULONG flags;
    HANDLE rootDirectory;
    ULONG fileNameLength;
    WCHAR fileName[MAX_PATH];
};

// The native calls, from the system's own ntdll (always loaded, never searched for).
struct Native {
    NtCreateFileFn createFile;
    NtQueryDirectoryFileFn queryDirectory;
    NtSetInformationFileFn setInformation;
    RtlNtStatusToDosErrorFn toError;
    bool Ready() const { return createFile && queryDirectory && setInformation && toError; }
};

const Native& Nt() {
    static const Native native = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        auto find = [ntdll](const char* name) { return reinterpret_cast<void*>(GetProcAddress(ntdll, name)); };
        return Native{reinterpret_cast<NtCreateFileFn>(find("NtCreateFile")),
                      reinterpret_cast<NtQueryDirectoryFileFn>(find("NtQueryDirectoryFile")),
                      reinterpret_cast<NtSetInformationFileFn>(find("NtSetInformationFile")),
                      reinterpret_cast<RtlNtStatusToDosErrorFn>(find("RtlNtStatusToDosError"))};
    }();
    return native;
}

DWORD ErrorOf(LONG status) { return status >= 0 ? ERROR_SUCCESS : Nt().toError(status); }

UNICODE_STRING Counted(const wchar_t* name) {
    UNICODE_STRING text;
    text.Buffer = const_cast<wchar_t*>(name);
    text.Length = static_cast<USHORT>(wcslen(name) * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    return text;
}

// A single name: no separator, not "." or "..", short enough for any call here.
bool IsPlainName(const wchar_t* name) {
    const size_t length = wcslen(name);
    if (length == 0 || length >= MAX_PATH || wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0) return false;
    return wcspbrk(name, L"\\/:*?\"<>|") == nullptr;
}

// Opens name relative to folder, never following a link at the name.
LONG OpenRelative(HANDLE folder, const wchar_t* name, ACCESS_MASK access, ULONG sharing, ULONG disposition,
                  ULONG options, PSECURITY_DESCRIPTOR security, HANDLE& opened, IO_STATUS_BLOCK* result = nullptr) {
    opened = INVALID_HANDLE_VALUE;
    if (!Nt().Ready()) return static_cast<LONG>(0xC0000002);  // STATUS_NOT_IMPLEMENTED
    UNICODE_STRING text = Counted(name);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, security);
    IO_STATUS_BLOCK io = {};
    HANDLE handle = nullptr;
    const LONG status = Nt().createFile(&handle, access, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, sharing,
                                        disposition, options | kOpenNoLink | kSynchronous, nullptr, 0);
    if (result) *result = io;
    if (status >= 0) opened = handle;
    return status;
}

// A fresh handle of folder for one listing: a listing handle keeps the first
// name pattern it was given, so each look needs its own.
HANDLE OpenListing(HANDLE folder) {
    HANDLE listing;
    OpenRelative(folder, L"", FILE_LIST_DIRECTORY | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                 kOpen, kDirectory, nullptr, listing);
    return listing;
}

// The attributes and reparse tag the folder's listing gives the entry name (a
// link shows as one there even where an opened handle would show its
// target); INVALID_FILE_ATTRIBUTES when there is no such entry.
ListedEntry ListedAttributes(HANDLE folder, const wchar_t* name) {
    OwnedHandle listing(OpenListing(folder));
    if (!listing) return ListedEntry();
    alignas(8) unsigned char buffer[sizeof(DirectoryEntry) + MAX_PATH * sizeof(wchar_t)];
    UNICODE_STRING mask = Counted(name);
    IO_STATUS_BLOCK io = {};
    const LONG status = Nt().queryDirectory(listing.Get(), nullptr, nullptr, nullptr, &io, buffer, sizeof buffer,
                                            kFileFullDirectoryInformation, TRUE, &mask, TRUE);
    if (status < 0) return ListedEntry();
    return ListedOf(*reinterpret_cast<const DirectoryEntry*>(buffer));
}

// Whether an opened handle is a link itself rather than what it names.
bool HandleIsLink(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
           KindOfEntry(tag.FileAttributes, tag.ReparseTag) == EntryKind::Link;
}

// Opens the folder name below parent; a handle that turns out to be a link
// (Windows shows one as such even through FILE_OPEN_REPARSE_POINT) is refused.
DWORD OpenFolderNoLink(HANDLE parent, const wchar_t* name, ACCESS_MASK access, ULONG sharing, ULONG disposition,
                       HANDLE& opened) {
    const LONG status = OpenRelative(parent, name, access, sharing, disposition, kDirectory, nullptr, opened);
    if (status < 0) return ErrorOf(status);
    if (HandleIsLink(opened)) {
        CloseHandle(opened);
        opened = INVALID_HANDLE_VALUE;
        return ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

EntryKind KindOf(const ListedEntry& entry) { return KindOfEntry(entry.attributes, entry.reparseTag); }

// Marks the object behind handle for deletion: the object that was opened,
// whatever its name has become meanwhile.
DWORD DeleteOpened(HANDLE handle) {
    BOOLEAN deleteFile = TRUE;
    IO_STATUS_BLOCK io = {};
    return ErrorOf(Nt().setInformation(handle, &io, &deleteFile, sizeof deleteFile, kFileDispositionInformation));
}

// Removes the link name as a link: opened as the link itself and deleted
// through that handle. A handle that shows what the link names instead (Wine
// opens no reparse point as such) is never used to delete: that would delete
// the link's target.
DWORD DeleteLink(HANDLE folder, const wchar_t* name) {
    HANDLE opened;
    const LONG status = OpenRelative(folder, name, DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kOpen, 0, nullptr, opened);
    if (status < 0) return NameIsGoneOrGoing(status) ? ERROR_SUCCESS : ErrorOf(status);
    OwnedHandle link(opened);
    if (!HandleIsLink(link.Get())) return ERROR_ACCESS_DENIED;
    return DeleteOpened(link.Get());
}

// Opens the entry name (a link as the link) to move or rename it.
LONG OpenToMove(HANDLE folder, const wchar_t* name, ULONG options, HANDLE& opened) {
    return OpenRelative(folder, name, DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kOpen, options, nullptr, opened);
}

constexpr wchar_t kTemporaryPrefix[] = L"~kelvor-";
constexpr wchar_t kTemporarySuffix[] = L".tmp";
constexpr size_t kTemporaryDigits = 8;

// A temporary name in the folder for a file about to be renamed into place.
std::wstring TemporaryName(unsigned attempt) {
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    const unsigned long mixed = counter.LowPart ^ (GetCurrentThreadId() << 16) ^ (attempt * 0x9E3779B9u);
    std::wstring name = kTemporaryPrefix;
    for (int shift = 28; shift >= 0; shift -= 4) name += L"0123456789ABCDEF"[(mixed >> shift) & 0xF];
    return name + kTemporarySuffix;
}

wchar_t LowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameAsciiText(const wchar_t* text, const wchar_t* model, size_t length) {
    for (size_t k = 0; k < length; ++k) {
        if (LowerAscii(text[k]) != model[k]) return false;
    }
    return true;
}

// ERROR_SUCCESS only when every byte reached the file. A short write is a
// failure too, though the call succeeded: the volume took no more.
DWORD WriteAll(HANDLE file, const void* data, DWORD size) {
    if (size == 0) return ERROR_SUCCESS;
    DWORD written = 0;
    if (!WriteFile(file, data, size, &written, nullptr)) return GetLastError();
    return written == size ? ERROR_SUCCESS : ERROR_DISK_FULL;
}

LONG RenameOpened(HANDLE file, HANDLE folder, const wchar_t* name, int informationClass, ULONG flags) {
    RenameRequest rename = {};
    rename.flags = flags;
    rename.rootDirectory = folder;
    rename.fileNameLength = static_cast<ULONG>(wcslen(name) * sizeof(wchar_t));
    StringCchCopyW(rename.fileName, ARRAYSIZE(rename.fileName), name);
    IO_STATUS_BLOCK io = {};
    return Nt().setInformation(file, &io, &rename, sizeof rename, informationClass);
}

// Renames the opened entry to name in folder to, never over an existing entry.
DWORD RenameOpened(HANDLE opened, HANDLE to, const wchar_t* name) {
    return ErrorOf(RenameOpened(opened, to, name, kFileRenameInformation, 0));
}

// The attributes of the file name in folder, reached without following a link,
// with a handle that may change them; INVALID_FILE_ATTRIBUTES when it cannot be opened.
DWORD OpenAttributes(HANDLE folder, const wchar_t* name, OwnedHandle& file) {
    HANDLE opened;
    if (OpenRelative(folder, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kOpen, kNonDirectory, nullptr,
                     opened) < 0) {
        return INVALID_FILE_ATTRIBUTES;
    }
    file.Reset(opened);
    FILE_BASIC_INFO basic = {};
    if (!GetFileInformationByHandleEx(opened, FileBasicInfo, &basic, sizeof basic)) return INVALID_FILE_ATTRIBUTES;
    return basic.FileAttributes;
}

bool SetAttributes(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO basic = {};  // times of 0 stay as they are
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

// What a system or a file system answers for an information class or a flag it does not know.
bool IsUnknownRequest(LONG status) {
    switch (static_cast<ULONG>(status)) {
        case 0xC0000002:  // STATUS_NOT_IMPLEMENTED
        case 0xC0000003:  // STATUS_INVALID_INFO_CLASS
        case 0xC000000D:  // STATUS_INVALID_PARAMETER
        case 0xC0000010:  // STATUS_INVALID_DEVICE_REQUEST
        case 0xC00000BB:  // STATUS_NOT_SUPPORTED
            return true;
        default:
            return false;
    }
}

// Renames file over name in folder, a read-only file at the name included:
// first with the flag that ignores the attribute, which Windows takes from
// Windows 10 1809 on; where the class or the flag is unknown, with the plain
// rename, and when that is refused over a read-only file, with the attribute
// cleared first (and put back should the rename still fail).
LONG RenameOver(HANDLE file, HANDLE folder, const wchar_t* name) {
    LONG status = RenameOpened(file, folder, name, kFileRenameInformationEx,
                               kRenameReplaceIfExists | kRenameIgnoreReadOnly);
    if (!IsUnknownRequest(status)) return status;
    status = RenameOpened(file, folder, name, kFileRenameInformation, kRenameReplaceIfExists);
    if (status != kAccessDenied) return status;
    OwnedHandle target;
    const DWORD attributes = OpenAttributes(folder, name, target);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return status;
    if (!SetAttributes(target.Get(), attributes & ~FILE_ATTRIBUTE_READONLY)) return status;
    status = RenameOpened(file, folder, name, kFileRenameInformation, kRenameReplaceIfExists);
    if (status < 0) SetAttributes(target.Get(), attributes);
    return status;
}

}  // namespace

EntryKind KindOfEntry(DWORD attributes, DWORD reparseTag) {
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::Missing;
    // A tag of 0 is no valid tag: a file system that shows the attribute
    // without telling the tag is taken at its word that the entry is a link.
    const bool surrogate = reparseTag == 0 || IsReparseTagNameSurrogate(reparseTag);
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && surrogate) return EntryKind::Link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
}

bool NameIsGoneOrGoing(LONG status) {
    return status == kNoSuchFile || status == kNameNotFound || status == kDeletePending;
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept : handle(other.handle) { other.handle = INVALID_HANDLE_VALUE; }

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        Close();
        handle = other.handle;
        other.handle = INVALID_HANDLE_VALUE;
    }
    return *this;
}

HeldFolder::~HeldFolder() { Close(); }

void HeldFolder::Close() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

DWORD HeldFolder::OpenShared(const wchar_t* path) {
    Close();
    handle = CreateFileW(path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY |
                                   FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Without the right to make entries there, open an existing one all the same.
        handle = CreateFileW(path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
    return handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
}

DWORD HeldFolder::OpenParentOf(const wchar_t* path, std::wstring& name) {
    Close();
    name.clear();
    std::wstring text = path;
    while (text.size() > 1 && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
    const size_t separator = text.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return ERROR_INVALID_NAME;
    const std::wstring last = text.substr(separator + 1);
    if (!IsPlainName(last.c_str())) return ERROR_INVALID_NAME;
    // The parent by its path: the folders above the install folder may be links.
    const DWORD error = OpenShared(text.substr(0, separator + 1).c_str());
    if (error == ERROR_SUCCESS) name = last;
    return error;
}

DWORD HeldFolder::Open(const wchar_t* path, PSECURITY_DESCRIPTOR access, bool* made) {
    Close();
    if (made) *made = false;
    HeldFolder parentFolder;
    std::wstring name;
    const DWORD parentError = parentFolder.OpenParentOf(path, name);
    if (parentError != ERROR_SUCCESS) return parentError;
    const EntryKind kind = parentFolder.Look(name.c_str());
    if (kind == EntryKind::Link) return ERROR_ACCESS_DENIED;
    if (kind == EntryKind::File) return ERROR_DIRECTORY;
    HANDLE opened;
    IO_STATUS_BLOCK io = {};
    const LONG status = OpenRelative(parentFolder.handle, name.c_str(), kFolderAccess, kFolderSharing,
                                     access && kind == EntryKind::Missing ? kOpenIf : kOpen, kDirectory, access, opened,
                                     &io);
    if (status < 0) return ErrorOf(status);
    if (HandleIsLink(opened)) {
        CloseHandle(opened);
        return ERROR_ACCESS_DENIED;
    }
    if (made) *made = io.Information == kFileCreated;
    handle = opened;
    return ERROR_SUCCESS;
}

DWORD HeldFolder::OpenChild(const wchar_t* name, bool create, HeldFolder& child) const {
    child.Close();
    if (!IsPlainName(name)) return ERROR_INVALID_NAME;
    EntryKind kind = Look(name);
    if (kind == EntryKind::Link) {
        if (!create) return ERROR_ACCESS_DENIED;
        const DWORD error = Delete(name);
        if (error != ERROR_SUCCESS) return error;
        kind = Look(name);
        if (kind != EntryKind::Missing) return ERROR_ACCESS_DENIED;  // a link that would not go
    }
    if (kind == EntryKind::File) return ERROR_DIRECTORY;
    if (kind == EntryKind::Missing && !create) return ERROR_PATH_NOT_FOUND;
    return OpenFolderNoLink(handle, name, kFolderAccess, kFolderSharing, create ? kOpenIf : kOpen, child.handle);
}

bool IsOwnTemporaryName(const wchar_t* name) {
    const size_t prefix = wcslen(kTemporaryPrefix), suffix = wcslen(kTemporarySuffix);
    if (wcslen(name) != prefix + kTemporaryDigits + suffix) return false;
    for (size_t k = prefix; k < prefix + kTemporaryDigits; ++k) {
        if (!iswxdigit(name[k]) || name[k] > 0x7F) return false;
    }
    return SameAsciiText(name, kTemporaryPrefix, prefix) &&
           SameAsciiText(name + prefix + kTemporaryDigits, kTemporarySuffix, suffix);
}

DWORD HeldFolder::ReplaceFile(const wchar_t* name, const void* bytes, DWORD size, FileIdentity* written,
                               bool* renameOnly) const {
    if (written) *written = FileIdentity();
    if (renameOnly) *renameOnly = false;
    if (!IsPlainName(name)) return ERROR_INVALID_NAME;
    StagedFile staged;
    DWORD error = Stage(bytes, size, staged);
    if (error != ERROR_SUCCESS) return error;
    error = Commit(staged, name, written);
    if (error != ERROR_SUCCESS) {
        if (renameOnly) *renameOnly = true;
        Discard(staged);  // never a stray temporary file
    }
    return error;
}

DWORD HeldFolder::Stage(const void* bytes, DWORD size, StagedFile& staged) const {
    staged.file.Reset();
    HANDLE file = INVALID_HANDLE_VALUE;
    LONG status = kNameCollision;
    std::wstring name;
    for (unsigned attempt = 0; attempt < 16 && status == kNameCollision; ++attempt) {
        name = TemporaryName(attempt);
        status = OpenRelative(handle, name.c_str(), GENERIC_WRITE | DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES, 0,
                              kCreate, kNonDirectory, nullptr, file);
    }
    if (status < 0) return ErrorOf(status);
    staged.file.Reset(file);
    staged.temporaryName = name;
    const DWORD error = WriteAll(file, bytes, size);
    if (error == ERROR_SUCCESS) return ERROR_SUCCESS;
    Discard(staged);  // never a half file
    return error;
}

DWORD HeldFolder::Commit(StagedFile& staged, const wchar_t* name, FileIdentity* written) const {
    if (written) *written = FileIdentity();
    if (!staged.Staged()) return ERROR_INVALID_HANDLE;
    if (!IsPlainName(name)) return ERROR_INVALID_NAME;
    const DWORD error = ErrorOf(RenameOver(staged.file.Get(), handle, name));
    if (error != ERROR_SUCCESS) return error;
    if (written) *written = IdentityOf(staged.file.Get());
    staged.file.Reset();
    return ERROR_SUCCESS;
}

void HeldFolder::Discard(StagedFile& staged) const {
    if (staged.Staged()) DeleteOpened(staged.file.Get());
    staged.file.Reset();
}

DWORD HeldFolder::CommitAtRestart(StagedFile& staged, const wchar_t* name) const {
    if (!staged.Staged()) return ERROR_INVALID_HANDLE;
    const std::wstring here = FinalPath();
    if (here.empty() || !IsPlainName(name)) return ERROR_INVALID_NAME;
    // Windows keeps the pair by path; the file stays under its temporary name until then.
    if (!MoveFileExW((here + L"\\" + staged.temporaryName).c_str(), (here + L"\\" + name).c_str(),
                     MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
        return GetLastError();
    }
    staged.file.Reset();
    return ERROR_SUCCESS;
}

void HeldFolder::RemoveOwnTemporaryFiles() const {
    std::vector<std::wstring> names;
    ForEachEntry([&names](const wchar_t* name, EntryKind kind) {
        if (kind == EntryKind::File && IsOwnTemporaryName(name)) names.emplace_back(name);
    });
    for (const std::wstring& name : names) Delete(name.c_str());  // one still held by its install stays
}

DWORD HeldFolder::Delete(const wchar_t* name) const { return DeleteEntry(name, Deletable::Any); }

DWORD HeldFolder::DeleteIfFile(const wchar_t* name) const { return DeleteEntry(name, Deletable::FileOnly); }

DWORD HeldFolder::DeleteIfFolder(const wchar_t* name) const { return DeleteEntry(name, Deletable::FolderOnly); }

DWORD HeldFolder::DeleteEntry(const wchar_t* name, Deletable what) const {
    if (!IsPlainName(name)) return ERROR_INVALID_NAME;
    switch (KindOf(ListedAttributes(handle, name))) {
        case EntryKind::Missing:
            return ERROR_SUCCESS;
        case EntryKind::Link:
            return DeleteLink(handle, name);
        case EntryKind::File: {
            if (what == Deletable::FolderOnly) return ERROR_DIRECTORY;
            // Opened as a file only, so a folder swapped in meanwhile is not
            // opened at all; alone when it can be, so that a handle of another
            // program on it shows.
            const ACCESS_MASK access = DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES;
            HANDLE file;
            LONG status = OpenRelative(handle, name, access, 0, kOpen, kNonDirectory, nullptr, file);
            const bool heldElsewhere = status == kSharingViolation;
            if (heldElsewhere) {
                status = OpenRelative(handle, name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      kOpen, kNonDirectory, nullptr, file);
            }
            if (status < 0) return NameIsGoneOrGoing(status) ? ERROR_SUCCESS : ErrorOf(status);
            const DWORD error = DeleteOpened(OwnedHandle(file).Get());  // closed here: the deletion is done then
            // The deletion happens as the last handle closes. A file another
            // program holds open with delete sharing is deleted when that
            // handle closes, and counts as deleted (on Windows nobody can open
            // it meanwhile); one that stayed though nobody else held it (the
            // file system refused) is a failure.
            if (error == ERROR_SUCCESS && !heldElsewhere && Look(name) != EntryKind::Missing) {
                return ERROR_ACCESS_DENIED;
            }
            return error;
        }
        case EntryKind::Folder:
            if (what == Deletable::FileOnly) return ERROR_DIRECTORY;
            break;
    }
    HeldFolder child;
    DWORD error = OpenChildToDelete(name, child);
    if (error != ERROR_SUCCESS) return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
    // The names first, then the deletions: the listing is not changed under its own feet.
    std::vector<std::wstring> names;
    child.ForEachEntry([&names](const wchar_t* entry, EntryKind) { names.emplace_back(entry); });
    for (const std::wstring& entry : names) {
        const DWORD entryError = child.Delete(entry.c_str());
        if (error == ERROR_SUCCESS) error = entryError;
    }
    const DWORD own = DeleteOpened(child.handle);
    return error != ERROR_SUCCESS ? error : own;
}

DWORD HeldFolder::RemoveEmptyFolder(const wchar_t* name) const {
    switch (Look(name)) {
        case EntryKind::Missing:
            return IsPlainName(name) ? ERROR_SUCCESS : ERROR_INVALID_NAME;
        case EntryKind::Link:
            return DeleteLink(handle, name);
        case EntryKind::File:
            return ERROR_DIRECTORY;
        case EntryKind::Folder:
            break;
    }
    HeldFolder child;
    const DWORD error = OpenChildToDelete(name, child);
    if (error != ERROR_SUCCESS) return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
    return DeleteOpened(child.handle);
}

DWORD HeldFolder::OpenChildToDelete(const wchar_t* name, HeldFolder& child) const {
    child.Close();
    return OpenFolderNoLink(handle, name, kFolderAccess | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            kOpen, child.handle);
}

EntryKind HeldFolder::Look(const wchar_t* name) const {
    if (!IsPlainName(name) || !Nt().Ready()) return EntryKind::Missing;
    return KindOf(ListedAttributes(handle, name));
}

void HeldFolder::ForEachEntry(const std::function<void(const wchar_t* name, EntryKind kind)>& visit) const {
    if (!Nt().Ready()) return;
    HANDLE listing = OpenListing(handle);
    if (listing == INVALID_HANDLE_VALUE) return;
    std::vector<unsigned char> buffer(64 * 1024);
    BOOLEAN restart = TRUE;
    for (;;) {
        IO_STATUS_BLOCK io = {};
        const LONG status = Nt().queryDirectory(listing, nullptr, nullptr, nullptr, &io, buffer.data(),
                                                static_cast<ULONG>(buffer.size()), kFileFullDirectoryInformation, FALSE,
                                                nullptr, restart);
        restart = FALSE;
        if (status < 0 || status == kNoMoreFiles) break;
        size_t offset = 0;
        for (;;) {
            const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer.data() + offset);
            const std::wstring name(entry->fileName, entry->fileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") visit(name.c_str(), KindOf(ListedOf(*entry)));
            if (entry->nextEntryOffset == 0) break;
            offset += entry->nextEntryOffset;
        }
    }
    CloseHandle(listing);
}

DWORD HeldFolder::MakeChild(const wchar_t* name, PSECURITY_DESCRIPTOR access, HeldFolder& child) const {
    child.Close();
    if (!IsPlainName(name)) return ERROR_INVALID_NAME;
    return ErrorOf(OpenRelative(handle, name, kFolderAccess, kFolderSharing, kCreate, kDirectory, access, child.handle));
}

DWORD HeldFolder::MakeFreshChild(PSECURITY_DESCRIPTOR access, std::wstring& name, HeldFolder& child) const {
    DWORD error = ERROR_ALREADY_EXISTS;
    for (unsigned attempt = 0; attempt < 16 && error == ERROR_ALREADY_EXISTS; ++attempt) {
        name = TemporaryName(attempt);
        error = MakeChild(name.c_str(), access, child);
    }
    if (error != ERROR_SUCCESS) name.clear();
    return error;
}

DWORD HeldFolder::OpenFile(const wchar_t* name, ACCESS_MASK access, DWORD sharing, bool create, OwnedHandle& file) const {
    file.Reset();
    if (!IsPlainName(name)) return ERROR_INVALID_NAME;
    HANDLE opened;
    const LONG status = OpenRelative(handle, name, access | SYNCHRONIZE, sharing, create ? kCreate : kOpen,
                                     kNonDirectory, nullptr, opened);
    if (status >= 0) file.Reset(opened);
    return ErrorOf(status);
}

DWORD HeldFolder::MoveEntry(const wchar_t* name, const HeldFolder& to) const {
    if (!IsPlainName(name)) return ERROR_INVALID_NAME;
    HANDLE opened;
    const LONG status = OpenToMove(handle, name, 0, opened);
    if (status < 0) return ErrorOf(status);
    OwnedHandle entry(opened);
    // Windows opens a link itself here; Wine shows a link to a file as that
    // file, and would move the file behind it out of its own folder.
    std::wstring own = FinalPath();
    const std::wstring resolved = FinalPathOf(entry.Get());
    if (own.empty() || resolved.empty()) return ERROR_BAD_PATHNAME;  // cannot tell: not moved
    if (own.back() != L'\\') own += L'\\';
    if (_wcsicmp(resolved.c_str(), (own + name).c_str()) != 0) return ERROR_CANT_RESOLVE_FILENAME;
    return RenameOpened(entry.Get(), to.handle, name);
}

DWORD HeldFolder::RenameChildFolder(const wchar_t* name, const wchar_t* newName, const FileIdentity& expected) const {
    if (!IsPlainName(name) || !IsPlainName(newName)) return ERROR_INVALID_NAME;
    HANDLE opened;
    const LONG status = OpenToMove(handle, name, kDirectory, opened);
    if (status < 0) return ErrorOf(status);
    OwnedHandle child(opened);
    if (HandleIsLink(child.Get()) || IdentityOf(child.Get()) != expected) return ERROR_ACCESS_DENIED;
    return RenameOpened(child.Get(), handle, newName);
}

DWORD HeldFolder::SetSecurity(PSECURITY_DESCRIPTOR access) const {
    return SetKernelObjectSecurity(handle, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, access)
               ? ERROR_SUCCESS
               : GetLastError();
}

std::wstring HeldFolder::FinalPath() const { return FinalPathOf(handle); }

std::wstring FinalPathOf(HANDLE handle) {
    std::wstring name(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, &name[0], static_cast<DWORD>(name.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    name.resize(length > 0 && length < name.size() ? length : 0);
    if (name.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + name.substr(8);
    if (name.compare(0, 4, L"\\\\?\\") == 0) return name.substr(4);
    return name;
}

DWORD HeldFolder::ReadFileStart(const wchar_t* name, void* bytes, DWORD size, DWORD& read) const {
    read = 0;
    if (!IsPlainName(name)) return ERROR_INVALID_NAME;
    HANDLE opened;
    const LONG status = OpenRelative(handle, name, FILE_READ_DATA | SYNCHRONIZE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kOpen, kNonDirectory,
                                     nullptr, opened);
    if (status < 0) return ErrorOf(status);
    const OwnedHandle file(opened);
    return ReadFile(file.Get(), bytes, size, &read, nullptr) ? ERROR_SUCCESS : GetLastError();
}
