#include "child_programs.h"

#include <windows.h>
#include <strsafe.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "engine/admin_temp_program.h"
#include "engine/child_commands.h"
#include "engine/extra_software.h"
#include "engine/install_log.h"
#include "engine/sales_id.h"
#include "engine/written_payload.h"
#include "manifest/install_manifest.h"
#include "platform/child_process.h"
#include "platform/code_page.h"
#include "platform/desktop_shell.h"
#include "platform/full_path_library.h"
#include "platform/held_program.h"
#include "platform/native_machine.h"
#include "platform/owned_handle.h"

namespace {

constexpr int kReporterResource = 3001;
constexpr size_t kSalesIdSize = 300;
constexpr size_t kEncodedSize = 500;
constexpr int32_t kEncodeMode = 1;

// The encoder export of "js.dll": standard Windows calling convention, six
// 32-bit arguments, 0 for success.
using EncodeFn = int32_t(WINAPI*)(char* output, int32_t* outputLength, const char* input, int32_t inputLength,
                                  int32_t mode, int32_t reserved);

STARTUPINFOW ShownNormally() {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    return startup;
}

void WaitAndRelease(PROCESS_INFORMATION& process, DWORD waitMs) {
    WaitForSingleObject(process.hProcess, waitMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// commandLine is written into by CreateProcessW, so it must be a writable copy.
void RunCommand(wchar_t* commandLine, DWORD waitMs) {
    STARTUPINFOW startup = ShownNormally();
    PROCESS_INFORMATION process = {};
    if (!StartChildProcess(nullptr, commandLine, false, CREATE_NEW_CONSOLE, nullptr, startup, process)) return;
    WaitAndRelease(process, waitMs);
}

// The program of a command line: the quoted first word, or the text up to the first blank.
std::wstring ProgramOf(const wchar_t* commandLine) {
    const std::wstring command = commandLine;
    if (!command.empty() && command[0] == L'"') return command.substr(1, command.find(L'"', 1) - 1);
    return command.substr(0, command.find(L' '));
}

std::wstring Backslashed(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

// True when program lies below the install folder (installDir, either
// separator); entry then gets its path there as a payload entry, empty when
// it has no code page 936 form (no entry of the table then).
bool BelowInstallFolder(const std::wstring& program, std::string& entry) {
    wchar_t wideFolder[kPathSize];
    if (!NarrowToWide(installManifest.installDir, wideFolder, kPathSize)) return false;
    std::wstring folder = Backslashed(wideFolder);
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    if (folder.empty()) return false;
    folder += L'\\';
    const std::wstring path = Backslashed(program);
    const int length = static_cast<int>(folder.size());
    if (path.size() <= folder.size() ||
        CompareStringOrdinal(path.c_str(), length, folder.c_str(), length, TRUE) != CSTR_EQUAL) {
        return false;
    }
    char narrow[kPathSize];
    entry = WideToNarrowExact(path.c_str() + length, narrow, kPathSize) ? narrow : "";
    return true;
}

// The bytes of resource (number, type) of this program; false when it has none.
bool FindResourceBytes(int number, const wchar_t* type, const void*& bytes, DWORD& size) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(number), type);
    HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    bytes = loaded ? LockResource(loaded) : nullptr;
    size = resource ? SizeofResource(nullptr, resource) : 0;
    return bytes != nullptr;
}


// The sales id of this installer's file name as code page 936 text of at most 299 bytes.
bool ReadOwnSalesId(char* id) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    std::u16string wideId;
    if (!FindSalesId(std::u16string(reinterpret_cast<const char16_t*>(path), length), &wideId)) return false;
    return WideToNarrowExact(reinterpret_cast<const wchar_t*>(wideId.c_str()), id, kSalesIdSize);
}

// Text mode: a line-feed byte of the output is stored as CR LF. Written
// whole under a temporary name and renamed into place, relative to the held
// "config" folder: never through a link or a hard link.
void WriteEncodedSalesId(const HeldFolder& config, const char* output, size_t size) {
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        if (output[i] == '\n') text += '\r';
        text += output[i];
    }
    config.ReplaceFile(L"subSalesID.txt", text.data(), static_cast<DWORD>(text.size()));
}

}  // namespace

void RunAndWait(const wchar_t* commandLine) {
    std::vector<wchar_t> buffer(commandLine, commandLine + wcslen(commandLine) + 1);
    const std::wstring program = ProgramOf(commandLine);
    std::string entry;
    if (!BelowInstallFolder(program, entry)) {
        RunCommand(buffer.data(), kWideRunWaitMs);
        return;
    }
    // A program of the install folder runs only when it is the file this
    // install wrote there, held unchanged until it has started.
    OwnedHandle held(HoldWrittenPayload(entry.c_str(), program.c_str()));
    if (!held) return;  // the install log names it
    RunHeldAndWait(held.Get(), commandLine);
}

void RunHeldAndWait(HANDLE held, const wchar_t* commandLine) {
    std::vector<wchar_t> buffer(commandLine, commandLine + wcslen(commandLine) + 1);
    STARTUPINFOW startup = ShownNormally();
    PROCESS_INFORMATION process = {};
    if (StartHeldProgram(held, nullptr, buffer.data(), false, CREATE_NEW_CONSOLE, nullptr, startup, process)) {
        WaitAndRelease(process, kWideRunWaitMs);
    }
}

void RunAndWait(const char* commandLine) {
    if (strnlen(commandLine, kNarrowCommandSize) >= kNarrowCommandSize) return;
    wchar_t wide[kNarrowCommandSize];
    if (!NarrowToWide(commandLine, wide, kNarrowCommandSize)) return;
    RunCommand(wide, kNarrowRunWaitMs);
}

void ReportInstallEvent(const char* eventArgument, const char* prefix) {
    const void* bytes = nullptr;
    DWORD size = 0;
    wchar_t widePrefix[4];
    char shortPrefix[4] = {};
    StringCchCopyNA(shortPrefix, ARRAYSIZE(shortPrefix), prefix, 3);  // Windows takes only the first three characters
    if (!FindResourceBytes(kReporterResource, L"EXE", bytes, size) || !NarrowToWide(shortPrefix, widePrefix, 4)) {
        return;
    }
    // The argument is code page 936 text, the path UTF-16 as Windows gave it: a
    // temporary folder with characters outside code page 936 still reports.
    wchar_t argument[kNarrowCommandSize];
    if (!NarrowToWide(eventArgument, argument, kNarrowCommandSize)) return;
    AdminTempProgram reporter;  // held until the reporter has started
    if (!reporter.Write(widePrefix, bytes, size)) return;  // nothing is reported
    std::wstring command = L"\"" + reporter.Path() + L"\" " + argument;
    STARTUPINFOW startup = ShownNormally();
    PROCESS_INFORMATION process = {};
    if (StartHeldProgram(reporter.Held(), nullptr, &command[0], false, CREATE_NEW_CONSOLE, nullptr, startup,
                         process)) {
        WaitAndRelease(process, kNarrowRunWaitMs);
    }
}

void RunExtraSoftware() {
    RunExtraSoftwareWith(buildOptions, installManifest.installDir,
                         {[](const char* command) { RunAndWait(command); },
                          [](const char* event) { ReportInstallEvent(event, "Col"); }});
}

bool IconAnimationIsX64(NativeMachine machine) {
    return machine == NativeMachine::X64;
}

void StartIconAnimation() {
    char command[kIconAnimationCommandSize];
    wchar_t wide[kIconAnimationCommandSize];
    if (!BuildIconAnimationCommand(command, sizeof command, installManifest.installDir,
                                   IconAnimationIsX64(SystemNativeMachine()),
                                   installManifest.shortcutName) ||
        !NarrowToWide(command, wide, kIconAnimationCommandSize)) {
        return;
    }
    RunAndWait(wide);
}

bool WriteSubSalesId(const HeldFolder& heldFolder, const wchar_t* installFolder) {
    char id[kSalesIdSize];
    if (!ReadOwnSalesId(id)) return false;

    const std::wstring folder = installFolder;
    // Below the held install folder: a link at "config" is removed as a link
    // and a real folder made in its place; where that fails, no file.
    HeldFolder config;
    const bool configHeld = heldFolder.OpenChild(L"config", true, config) == ERROR_SUCCESS;

    // By its full path only: a "js.dll" found anywhere else must never load.
    // The DLLs it imports come from its own folder and the system folder, never
    // from the current folder or PATH (full_path_library.h tells how older
    // systems without the search flags do). And only the file this install wrote,
    // held unchanged until it is loaded: a "js.dll" planted in the folder and
    // kept open so that the install could not replace it stays unloaded.
    const std::wstring library = folder + L"\\js.dll";
    if (library.size() >= MAX_PATH) return false;
    HANDLE held = HoldWrittenPayload("js.dll", library.c_str());
    if (held == INVALID_HANDLE_VALUE) return false;  // the install log names it
    HMODULE encoder =
        LoadLibraryByFullPath(library.c_str(), LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    CloseHandle(held);
    if (!encoder) return false;
    auto encode = reinterpret_cast<EncodeFn>(reinterpret_cast<void*>(GetProcAddress(encoder, "kelvor_encode")));
    if (!encode) return false;

    char output[kEncodedSize] = {};
    int32_t outputLength = kEncodedSize;
    if (encode(output, &outputLength, id, static_cast<int32_t>(strlen(id)), kEncodeMode, 0) != 0) return false;
    const size_t size = EncodedBytesToWrite(output, sizeof output, static_cast<uint32_t>(outputLength));
    if (configHeld) WriteEncodedSalesId(config, output, size);
    return true;  // the library stays loaded until the installer exits
}

void LaunchClient(const wchar_t* clientFileName) {
    char* folder = installManifest.installDir;
    const size_t length = strnlen(folder, kPathSize);
    if (length + 1 >= kPathSize) return;  // no room for the separator: the path would name another file
    folder[length] = '\\';
    folder[length + 1] = '\0';

    wchar_t wideFolder[kPathSize];
    if (!NarrowToWide(folder, wideFolder, kPathSize)) return;
    const std::wstring client = std::wstring(wideFolder) + clientFileName;
    // As the signed-in user, not as the elevated installer: the child of the
    // desktop shell, with its token. A shell that cannot be opened is another
    // user's (an administrator's password elevated the installer): no client
    // then, rather than one in the administrator's profile. Where no shell
    // window exists at all (no desktop shell in this session), the client
    // starts as the installer's child, as it always did.
    const OwnedHandle shell = OpenDesktopShell();
    if (!shell && GetLastError() != ERROR_NOT_FOUND) {
        AppendLogLine((L"client not started without the desktop shell " + client).c_str(),
                      static_cast<int>(GetLastError()));
        return;
    }
    // Only the client this install wrote, held unchanged until it has started.
    char entry[kPathSize];
    if (!WideToNarrowExact(clientFileName, entry, kPathSize)) return;
    const OwnedHandle held(HoldWrittenPayload(entry, client.c_str()));
    if (!held) return;  // the install log names it
    // The client is given no arguments: its command line is its quoted path alone.
    std::wstring commandLine = L"\"" + client + L"\"";
    STARTUPINFOW startup = ShownNormally();
    PROCESS_INFORMATION process = {};
    if (!StartHeldProgram(held.Get(), client.c_str(), &commandLine[0], false, CREATE_NEW_CONSOLE, nullptr, startup,
                          process, shell.Get())) {
        return;  // a client that does not start is not reported
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
