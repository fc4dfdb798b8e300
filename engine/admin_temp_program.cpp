#include "engine/admin_temp_program.h"

#include <utility>

#include "platform/security_descriptor.h"

namespace {

// Full control for SYSTEM and Administrators; read and execute for whoever
// owns it (OWNER RIGHTS), as an owner could otherwise change the list itself;
// nothing inherited from the folder above (protected). The file inside inherits it.
const wchar_t kAdminOnlyAccess[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;OW)";

constexpr unsigned kNameAttempts = 16;

// True only when every byte reached the file; a short write is a failure.
bool WriteAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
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

// Creates a fresh folder below parent and holds it in one step, with the
// admin-only access list: a folder that another program made or put in its
// place first is never the one used. The hold shares no deletion, so the
// folder cannot be renamed or removed while it is held.
bool CreateAdminOnlyFolder(const HeldFolder& parent, HeldFolder& folder, std::wstring& name) {
    const SecurityDescriptor access(kAdminOnlyAccess);
    if (!access.Get()) return false;
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = FolderName(attempt);
        if (parent.MakeChild(name.c_str(), access.Get(), folder) != ERROR_ALREADY_EXISTS) break;
    }
    return folder.IsOpen();
}

// Removes the (still empty) folder this object made, when nothing will be
// started from it. By its path: the hold has no right to delete, which would
// keep other programs from even listing the folder. Only administrators can
// rename it or put anything into it.
void RemoveEmptyFolder(HeldFolder& folder, const std::wstring& path) {
    folder.Close();
    RemoveDirectoryW(path.c_str());
}

// The loader opens a program sharing only reading (and deletion), so the
// handle held while it starts must not write. Trading the writing handle for
// a reading one goes through a bridge, so that the file is never without a
// handle; should anyone else open it for writing meanwhile, the final open
// fails and nothing is started. Every open is relative to the held folder,
// and the held file must be the one written.
OwnedHandle TradeForReadOnlyHold(const HeldFolder& folder, const std::wstring& name, OwnedHandle writer) {
    const FileIdentity written = IdentityOf(writer.Get());
    OwnedHandle bridge;
    folder.OpenFile(name.c_str(), FILE_GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false, bridge);
    writer.Reset();
    if (!bridge) return OwnedHandle();
    OwnedHandle held;
    folder.OpenFile(name.c_str(), FILE_GENERIC_READ, FILE_SHARE_READ, false, held);
    bridge.Reset();
    if (held && (!written.Known() || IdentityOf(held.Get()) != written)) held.Reset();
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
    fileHandle.Reset();
    folderHeld.Close();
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
    HeldFolder parent;
    if (parent.OpenShared(temp.c_str()) != ERROR_SUCCESS) return false;
    std::wstring folderName;
    const bool made = KeepsAccessLists(parent.Handle()) && CreateAdminOnlyFolder(parent, folderHeld, folderName);
    parent.Close();
    if (!made) return false;
    folder = temp + L"\\" + folderName;
    // The folder itself is asked too: it is the one whose access list must hold.
    if (!KeepsAccessLists(folderHeld.Handle())) {
        RemoveEmptyFolder(folderHeld, folder);
        return false;
    }

    OwnedHandle writer;
    std::wstring name;
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = FileName(prefix, attempt);
        if (folderHeld.OpenFile(name.c_str(), FILE_GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, true,
                                writer) != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (!writer) {
        RemoveEmptyFolder(folderHeld, folder);
        return false;
    }
    file = folder + L"\\" + name;
    path = file;

    if (!WriteAll(writer.Get(), bytes, size)) return false;
    fileHandle = TradeForReadOnlyHold(folderHeld, name, std::move(writer));
    return fileHandle.Valid();
}
