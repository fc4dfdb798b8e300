#include "engine/admin_temp_program.h"

#include <sddl.h>
#include <winternl.h>


namespace {

// Full control for SYSTEM and Administrators; read and execute for whoever
// owns it (OWNER RIGHTS), as an owner could otherwise change the list itself;
// nothing inherited from %TEMP% (protected). The file inside inherits it.
const wchar_t kAdminOnlyAccess[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;OW)";

constexpr LONG kNameCollision = static_cast<LONG>(0xC0000035);  // STATUS_OBJECT_NAME_COLLISION
constexpr unsigned kFolderNameAttempts = 16;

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

// A name unlikely to exist; one that does is never reused, whoever made it.
std::wstring FolderName(unsigned attempt) {
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    const unsigned long mixed = counter.LowPart ^ (GetCurrentProcessId() << 16) ^ (attempt * 0x9E3779B9u);
    // Eight hexadecimal digits by hand: a formatting function would bring a
    // whole formatter into the installer for this one name.
    std::wstring name = L"kelvor-";
    for (int shift = 28; shift >= 0; shift -= 4) name += L"0123456789ABCDEF"[(mixed >> shift) & 0xF];
    return name;
}

// Creates the folder name below parent and opens it in one step, with the
// given access list: a folder that another program made or put in its place
// first is never the one used. The handle shares no deletion, so the folder
// cannot be renamed or removed while it is held.
LONG CreateFolderBelow(HANDLE parent, const std::wstring& name, PSECURITY_DESCRIPTOR access, HANDLE& folder) {
    auto ntCreateFile = reinterpret_cast<NtCreateFileFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateFile")));
    if (!ntCreateFile) return -1;
    UNICODE_STRING objectName;
    objectName.Buffer = const_cast<wchar_t*>(name.c_str());
    objectName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    objectName.MaximumLength = objectName.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, parent, access);
    IO_STATUS_BLOCK io = {};
    HANDLE created = nullptr;
    const LONG status = ntCreateFile(&created, FILE_LIST_DIRECTORY | SYNCHRONIZE, &attributes, &io, nullptr,
                                     FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE,
                                     FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    folder = status >= 0 ? created : INVALID_HANDLE_VALUE;
    return status;
}

// The fresh admin-only folder below %TEMP%: its handle and its path.
bool CreateAdminOnlyFolder(HANDLE& folder, std::wstring& path) {
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH) return false;
    PSECURITY_DESCRIPTOR access = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdminOnlyAccess, SDDL_REVISION_1, &access, nullptr)) {
        return false;
    }
    HANDLE parent = CreateFileW(temp, FILE_ADD_SUBDIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    for (unsigned attempt = 0; parent != INVALID_HANDLE_VALUE && attempt < kFolderNameAttempts; ++attempt) {
        const std::wstring name = FolderName(attempt);
        if (CreateFolderBelow(parent, name, access, folder) != kNameCollision) {
            path = std::wstring(temp) + name;
            break;
        }
    }
    if (parent != INVALID_HANDLE_VALUE) CloseHandle(parent);
    LocalFree(access);
    return folder != INVALID_HANDLE_VALUE;
}

// The loader opens a program sharing only reading (and deletion), so the
// handle held while it starts must not write. Trading the writing handle for
// a reading one goes through a bridge, so that the file is never without a
// handle; should anyone else open it for writing meanwhile, the final open
// fails and nothing is started.
HANDLE TradeForReadOnlyHold(const std::wstring& path, HANDLE writer) {
    HANDLE bridge = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(writer);
    if (bridge == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(bridge);
    return held;
}

}  // namespace

AdminTempProgram::~AdminTempProgram() {
    Close(fileHandle);
    Close(folderHandle);
}

bool AdminTempProgram::Write(const wchar_t* prefix, const void* bytes, DWORD size) {
    if (WriteHeld(prefix, bytes, size)) return true;
    path.clear();  // never to be started
    return false;
}

bool AdminTempProgram::WriteHeld(const wchar_t* prefix, const void* bytes, DWORD size) {
    if (!CreateAdminOnlyFolder(folderHandle, folder)) return false;
    wchar_t file[MAX_PATH];
    if (!GetTempFileNameW(folder.c_str(), prefix, 0, file)) return false;  // creates it empty
    path = file;
    // In this order, so that the folder is empty by its turn.
    MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);

    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (writer == INVALID_HANDLE_VALUE) return false;
    if (!WriteAll(writer, bytes, size)) {
        CloseHandle(writer);
        return false;
    }
    fileHandle = TradeForReadOnlyHold(path, writer);
    return fileHandle != INVALID_HANDLE_VALUE;
}
