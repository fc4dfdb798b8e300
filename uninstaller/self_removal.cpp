#include "uninstaller/self_removal.h"

#include <shellapi.h>

#include <vector>

#include "engine/admin_temp_program.h"
#include "engine/install_log.h"
#include "platform/held_program.h"

namespace {

const wchar_t kSecondRunSwitch[] = L"/second-run";
// The first run ends as soon as it has its exit code; this only bounds a hang.
constexpr DWORD kFirstRunExitWaitMs = 30000;

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// True only when every byte of the file was read.
bool ReadWholeFile(const std::wstring& path, std::vector<char>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(file, nullptr);
    DWORD read = 0;
    bool whole = false;
    if (size != INVALID_FILE_SIZE && size > 0) {
        bytes.resize(size);
        whole = ReadFile(file, bytes.data(), size, &read, nullptr) && read == size;
    }
    CloseHandle(file);
    return whole;
}

HANDLE InheritableHandleToThisProcess() {
    HANDLE handle = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &handle, SYNCHRONIZE, TRUE, 0);
    return handle;
}

// Started in the copy's own folder, so that its current folder never holds the
// install folder; and only when its image is the copy that was written.
bool StartSecondRun(const AdminTempProgram& copy, const std::wstring& arguments, PROCESS_INFORMATION& process) {
    std::wstring commandLine = L"\"" + copy.Path() + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    return StartHeldProgram(copy.Held(), copy.Path().c_str(), &commandLine[0], true, 0, copy.Folder().c_str(), startup,
                            process);
}

}  // namespace

SecondRun ReadSecondRun() {
    SecondRun run;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments && count >= 5 && lstrcmpW(arguments[1], kSecondRunSwitch) == 0) {
        run.active = true;
        run.resultPipe = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(wcstoul(arguments[2], nullptr, 10)));
        run.firstRun = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(wcstoul(arguments[3], nullptr, 10)));
        run.firstProgram = arguments[4];
    }
    LocalFree(arguments);
    return run;
}

bool RunTemporaryCopy(const std::wstring& ownProgram, bool quiet, int& exitCode) {
    // The copy runs with administrator rights too: it comes from a folder only
    // administrators can write, held against changes until it has started.
    // Where no such folder can be made (the Windows folder's volume keeps no
    // access lists), there is no copy: the uninstall runs in place, and this
    // program's own file goes at the next restart.
    std::vector<char> bytes;
    AdminTempProgram copy;
    if (!ReadWholeFile(ownProgram, bytes) || !copy.Write(L"Kun", bytes.data(), static_cast<DWORD>(bytes.size()))) {
        return false;
    }
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE self = InheritableHandleToThisProcess();

    const std::wstring arguments = std::wstring(kSecondRunSwitch) + L" " +
                                   std::to_wstring(reinterpret_cast<uintptr_t>(writeEnd)) + L" " +
                                   std::to_wstring(reinterpret_cast<uintptr_t>(self)) + L" \"" + ownProgram + L"\"" +
                                   (quiet ? L" -s" : L"");
    PROCESS_INFORMATION process = {};
    const bool started = self && StartSecondRun(copy, arguments, process);
    CloseHandle(writeEnd);  // from now on only the copy holds it: its end breaks the pipe
    if (self) CloseHandle(self);
    if (!started) {
        CloseHandle(readEnd);
        return false;
    }
    unsigned char code = 0;
    DWORD read = 0;
    if (ReadFile(readEnd, &code, 1, &read, nullptr) && read == 1) {
        exitCode = code;
    } else {
        // The copy ended without handing back a code: its own exit code stands.
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD copyExit = 1;
        GetExitCodeProcess(process.hProcess, &copyExit);
        exitCode = static_cast<int>(copyExit);
    }
    CloseHandle(readEnd);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void HandBackExitCode(SecondRun& run, int exitCode) {
    if (!run.resultPipe) return;
    const unsigned char code = static_cast<unsigned char>(exitCode);
    DWORD written = 0;
    WriteFile(run.resultPipe, &code, 1, &written, nullptr);
    CloseHandle(run.resultPipe);
    run.resultPipe = nullptr;
}

void RemoveUninstallerFile(const SecondRun& run, const std::wstring& program) {
    if (run.firstRun) WaitForSingleObject(run.firstRun, kFirstRunExitWaitMs);
    const std::wstring folder = FolderOf(program);
    if (DeleteFileW(program.c_str())) {
        RemoveDirectoryW(folder.c_str());  // a folder the user still has files in stays
        return;
    }
    if (MoveFileExW(program.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        // In this order, so that the folder is empty by its turn.
        MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return;
    }
    AppendLogLine((L"uninstall left " + program).c_str(), static_cast<int>(GetLastError()));
}
