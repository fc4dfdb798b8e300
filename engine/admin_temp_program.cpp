#include "engine/admin_temp_program.h"

#include <sddl.h>
#include <winternl.h>

#include "platform/held_folder.h"

namespace {

// Full control for SYSTEM and Administrators; read and execute for whoever
// owns it (OWNER RIGHTS), as an owner could otherwise change the list itself;
// nothing inherited from the folder above (protected). The file inside inherits it.
const wchar_t kAdminOnlyAccess[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;OW)";

constexpr LONG kNameCollision = static_cast<LONG>(0xC0000035);  // STATUS_OBJECT_NAME_COLLISION
constexpr unsigned kNameAttempts = 16;
#ifndef FILE_OPEN_REPARSE_POINT
constexpr ULONG FILE_OPEN_REPARSE_POINT = 0x00200000;
#endif

using NtCreateFileFn = LONG(NTAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, IO_STATUS_BLOCK*, LARGE_INTEGER*,
                                    ULONG, ULONG, ULONG, ULONG, void*, ULONG);

// True only when every byte reached the file; a short write is a failure.
bool WriteAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

void Close(HANDLE& handle) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

// Creates or opens name inside the folder held by parent, relative to that
// handle: whatever happens to the folder's text path meanwhile, the name is
// looked up in this folder. Returns the system's status.
LONG OpenBelow(HANDLE parent, const std::wstring& name, ACCESS_MASK access, ULONG share, ULONG disposition,
               ULONG options, PSECURITY_DESCRIPTOR descriptor, HANDLE& opened) {
    opened = INVALID_HANDLE_VALUE;
    auto ntCreateFile = reinterpret_cast<NtCreateFileFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateFile")));
    if (!ntCreateFile) return -1;
    UNICODE_STRING objectName;
    objectName.Buffer = const_cast<wchar_t*>(name.c_str());
    objectName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    objectName.MaximumLength = objectName.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, parent, descriptor);
    IO_STATUS_BLOCK io = {};
    HANDLE handle = nullptr;
    const LONG status = ntCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
                                     share, disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (status >= 0) opened = handle;
    return status;
}

// An access list set on a FAT or exFAT volume is dropped without a word.
bool KeepsAccessLists(HANDLE onVolume) {
    DWORD flags = 0;
    return GetVolumeInformationByHandleW(onVolume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_PERSISTENT_ACLS);
}

// Upper-case hexadecimal digits by hand: a formatting function would bring a
// whole formatter into the installer for these names. All eight, or without
// leading zeros.
std::wstring Hex(unsigned long value, bool allDigits) {
    std::wstring text;
    for (int shift = 28; shift >= 0; shift -= 4) {
        const unsigned digit = (value >> shift) & 0xF;
        if (allDigits || digit || !text.empty() || shift == 0) text += L"0123456789ABCDEF"[digit];
    }
    return text;
}

unsigned long Mixed(unsigned attempt) {
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    return counter.LowPart ^ (GetCurrentProcessId() << 16) ^ (attempt * 0x9E3779B9u);
}

// A name unlikely to exist; one that does is never reused, whoever made it.
std::wstring FolderName(unsigned attempt) { return L"kelvor-" + Hex(Mixed(attempt), true); }

// As GetTempFileName names its files: at most three characters of the prefix,
// a number of one to four hexadecimal digits (never 0), ".tmp".
std::wstring FileName(const wchar_t* prefix, unsigned attempt) {
    const unsigned long number = Mixed(attempt) & 0xFFFF;
    return std::wstring(prefix).substr(0, 3) + Hex(number ? number : 1, false) + L".tmp";
}

// The Windows folder's "Temp", which only the system and administrators control.
bool SystemTempFolder(std::wstring& path) {
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    path = windows;
    if (path.back() != L'\\') path += L'\\';
    path += L"Temp";
    return true;
}

// Creates a fresh folder below parent and opens it in one step, with the
// admin-only access list: a folder that another program made or put in its
// place first is never the one used. The handle shares no deletion, so the
// folder cannot be renamed or removed while it is held.
bool CreateAdminOnlyFolder(HANDLE parent, HANDLE& folder, std::wstring& name) {
    PSECURITY_DESCRIPTOR access = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdminOnlyAccess, SDDL_REVISION_1, &access, nullptr)) {
        return false;
    }
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = FolderName(attempt);
        const LONG status = OpenBelow(parent, name,
                                      FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE, FILE_DIRECTORY_FILE, access,
                                      folder);
        if (status != kNameCollision) break;
    }
    LocalFree(access);
    return folder != INVALID_HANDLE_VALUE;
}

// Removes the (still empty) folder this object made, when nothing will be
// started from it. By its path: the handle holds no right to delete, which
// would keep other programs from even listing the folder. Only administrators
// can rename it or put anything into it.
void RemoveEmptyFolder(HANDLE& folder, const std::wstring& path) {
    Close(folder);
    RemoveDirectoryW(path.c_str());
}

// The loader opens a program sharing only reading (and deletion), so the
// handle held while it starts must not write. Trading the writing handle for
// a reading one goes through a bridge, so that the file is never without a
// handle; should anyone else open it for writing meanwhile, the final open
// fails and nothing is started. Every open is relative to the held folder,
// and the held file must be the one written.
HANDLE TradeForReadOnlyHold(HANDLE folder, const std::wstring& name, HANDLE writer) {
    const FileIdentity written = IdentityOf(writer);
    HANDLE bridge = INVALID_HANDLE_VALUE;
    OpenBelow(folder, name, FILE_GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN,
              FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, nullptr, bridge);
    CloseHandle(writer);
    if (bridge == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    HANDLE held = INVALID_HANDLE_VALUE;
    OpenBelow(folder, name, FILE_GENERIC_READ, FILE_SHARE_READ, FILE_OPEN,
              FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, nullptr, held);
    CloseHandle(bridge);
    if (held != INVALID_HANDLE_VALUE && (!written.Known() || IdentityOf(held) != written)) Close(held);
    return held;
}

bool AlreadyGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Deletes the file and its folder now. What cannot go now (the file of a
// program that still runs, a folder that is some process's current folder)
// is deleted at the next restart of Windows, the file first so that the
// folder is empty by its turn. By path: only administrators can change
// anything in the folder.
void RemoveNowOrAtRestart(const std::wstring& file, const std::wstring& folder) {
    if (!file.empty() && !DeleteFileW(file.c_str()) && !AlreadyGone(GetLastError())) {
        MoveFileExW(file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    if (!folder.empty() && !RemoveDirectoryW(folder.c_str()) && !AlreadyGone(GetLastError())) {
        MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
}

}  // namespace

AdminTempProgram::~AdminTempProgram() {
    Close(fileHandle);
    Close(folderHandle);
    RemoveNowOrAtRestart(file, folder);
}

bool AdminTempProgram::Write(const wchar_t* prefix, const void* bytes, DWORD size) {
    if (WriteHeld(prefix, bytes, size)) return true;
    path.clear();  // never to be started
    return false;
}

bool AdminTempProgram::WriteHeld(const wchar_t* prefix, const void* bytes, DWORD size) {
    std::wstring temp;
    if (!SystemTempFolder(temp)) return false;
    HANDLE parent = CreateFileW(temp.c_str(), FILE_ADD_SUBDIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (parent == INVALID_HANDLE_VALUE) return false;
    std::wstring folderName;
    const bool made = KeepsAccessLists(parent) && CreateAdminOnlyFolder(parent, folderHandle, folderName);
    CloseHandle(parent);
    if (!made) return false;
    folder = temp + L"\\" + folderName;
    // The folder itself is asked too: it is the one whose access list must hold.
    if (!KeepsAccessLists(folderHandle)) {
        RemoveEmptyFolder(folderHandle, folder);
        return false;
    }

    HANDLE writer = INVALID_HANDLE_VALUE;
    std::wstring name;
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = FileName(prefix, attempt);
        const LONG status = OpenBelow(folderHandle, name, FILE_GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                      FILE_CREATE, FILE_NON_DIRECTORY_FILE, nullptr, writer);
        if (status != kNameCollision) break;
    }
    if (writer == INVALID_HANDLE_VALUE) {
        RemoveEmptyFolder(folderHandle, folder);
        return false;
    }
    file = folder + L"\\" + name;
    path = file;

    if (!WriteAll(writer, bytes, size)) {
        CloseHandle(writer);
        return false;
    }
    fileHandle = TradeForReadOnlyHold(folderHandle, name, writer);
    return fileHandle != INVALID_HANDLE_VALUE;
}
