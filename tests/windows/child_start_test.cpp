// How the installer starts its child programs: the command line Windows is
// handed names the program in quotes, then only the described arguments; each
// child gets the system's default error mode; and the statistics reporter's
// temporary copy is gone as soon as the reporter has ended.
//
// Wine builds a quoted command line itself when a program is started by its
// application name alone, and gives every child the default error mode
// whatever the parent's, so the child's own view cannot show these faults
// under Wine. What Windows is handed is recorded instead (createChildProcess),
// and the command line Windows would give the child is split as the C runtime
// splits it: with no command line, Windows passes the application name as it
// stands, unquoted.
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/child_programs.h"
#include "engine/install_log.h"
#include "engine/written_payload.h"
#include "manifest/install_manifest.h"
#include "platform/child_process.h"
#include "platform/desktop_shell.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

struct Started {
    std::wstring givenLine;  // what the child's command line is on Windows
    DWORD creationFlags = 0;
    HANDLE process = nullptr;  // kept to wait for the child
};

std::vector<Started> started;

BOOL WINAPI RecordingCreateProcess(const wchar_t* applicationName, wchar_t* commandLine,
                                   SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,
                                   BOOL inheritHandles, DWORD creationFlags, void* environment,
                                   const wchar_t* currentFolder, STARTUPINFOW* startup,
                                   PROCESS_INFORMATION* process) {
    Started record;
    record.givenLine = commandLine ? commandLine : (applicationName ? applicationName : L"");
    record.creationFlags = creationFlags;
    const BOOL created = CreateProcessW(applicationName, commandLine, processAttributes, threadAttributes,
                                        inheritHandles, creationFlags, environment, currentFolder, startup, process);
    if (created) {
        DuplicateHandle(GetCurrentProcess(), process->hProcess, GetCurrentProcess(), &record.process, SYNCHRONIZE,
                        FALSE, 0);
    }
    started.push_back(record);
    return created;
}

std::vector<std::wstring> SplitAsTheRuntimeDoes(const std::wstring& line) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> split(arguments, arguments + (arguments ? count : 0));
    LocalFree(arguments);
    return split;
}

std::string Narrow(const std::wstring& text) {
    char narrow[MAX_PATH * 2] = {};
    WideCharToMultiByte(936, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

std::string Utf8(const std::wstring& text) {
    char utf8[MAX_PATH * 4] = {};
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

// What the install worker records right after writing a payload file.
void RememberAsWritten(const char* entry, const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    RememberWrittenPayload(entry, IdentityOf(file));
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

std::wstring ReportingProgram() { return OwnFolder() + L"\\fixtures\\child_report.exe"; }

std::wstring SystemTemp() {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows) + L"\\Temp";
}

// The folders named "kelvor-..." right below the Windows folder's "Temp".
std::vector<std::wstring> ReporterFolders() {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((SystemTemp() + L"\\kelvor-*").c_str(), &entry);
    std::vector<std::wstring> names;
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &entry)) {
        names.push_back(entry.cFileName);
    }
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    return names;
}

// The value Windows reads at its next restart; empty when there is none.
std::wstring PendingRenames() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ,
                      &key) != ERROR_SUCCESS) {
        return L"";
    }
    DWORD size = 0;
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size);
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                     &size);
    RegCloseKey(key);
    return std::wstring(data.data(), data.size());
}

}  // namespace

// Every start function, with a program below "Program Files (x86)": the child
// gets its own path as argument 0 and the described arguments after it, and
// the default error mode although the starting thread asked for quiet
// critical errors, as the install worker does; the installer's own process
// keeps its mode.
TEST(ChildProgramsGetTheirQuotedPathTheirArgumentsAndTheDefaultErrorMode) {
    TempFolder root, reports;
    const std::wstring folder = root / L"Program Files (x86)";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring installFolder = folder + L"\\kelvor";
    CreateDirectoryW(installFolder.c_str(), nullptr);
    const std::wstring client = installFolder + L"\\kelvor.exe";
    const std::wstring installed = installFolder + L"\\VersionCollect.exe";
    const std::wstring elsewhere = folder + L"\\offer setup.exe";
    for (const std::wstring& path : {client, installed, elsewhere}) {
        CHECK(CopyFileW(ReportingProgram().c_str(), path.c_str(), FALSE));
    }
    ForgetWrittenPayload();
    RememberAsWritten("kelvor.exe", client);
    RememberAsWritten("VersionCollect.exe", installed);
    const std::wstring report = reports / L"children.txt";
    SetEnvironmentVariableW(L"KELVOR_CHILD_REPORT", report.c_str());
    char savedFolder[kPathSize];
    memcpy(savedFolder, installManifest.installDir, kPathSize);

    struct Case { int line; void (*start)(const std::wstring& program); std::wstring program; int argumentCount; };
    const Case cases[] = {
        {__LINE__, [](const std::wstring&) { LaunchClient(L"kelvor.exe"); }, client, 1},
        {__LINE__, [](const std::wstring& p) { RunAndWait((L"\"" + p + L"\" tag/0 install").c_str()); }, installed, 3},
        {__LINE__, [](const std::wstring& p) { RunAndWait(("\"" + Narrow(p) + "\" /quiet").c_str()); }, elsewhere, 2},
    };
    const UINT processMode = GetErrorMode();
    DWORD threadMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &threadMode);
    createChildProcess = RecordingCreateProcess;
    for (const Case& c : cases) {
        strcpy(installManifest.installDir, Narrow(installFolder).c_str());
        started.clear();
        DeleteFileW(report.c_str());
        c.start(c.program);

        CHECK_AT(c.line, started.size() == 1);
        if (started.size() != 1) continue;
        const std::vector<std::wstring> arguments = SplitAsTheRuntimeDoes(started[0].givenLine);
        CHECK_AT(c.line, arguments.size() == static_cast<size_t>(c.argumentCount));
        CHECK_AT(c.line, !arguments.empty() && arguments[0] == c.program);
        CHECK_AT(c.line, (started[0].creationFlags & CREATE_DEFAULT_ERROR_MODE) != 0);
        // The child itself, as Wine starts it.
        CHECK_AT(c.line, started[0].process && WaitForSingleObject(started[0].process, 30000) == WAIT_OBJECT_0);
        if (started[0].process) CloseHandle(started[0].process);
        CHECK_AT(c.line, ReadBytes(report) == std::to_string(c.argumentCount) + "|" + Utf8(c.program) + "|0\n");
    }
    createChildProcess = CreateProcessW;
    SetThreadErrorMode(threadMode, nullptr);
    CHECK(GetErrorMode() == processMode);
    memcpy(installManifest.installDir, savedFolder, kPathSize);
    SetEnvironmentVariableW(L"KELVOR_CHILD_REPORT", nullptr);
    ForgetWrittenPayload();
}

// The reporter runs from a copy of its own (resource "EXE" 3001, here the
// reporting program) with the event as its two arguments; once it has ended,
// the copy and its folder are gone, and nothing is left for the next restart
// of Windows, whose list other installers read as "restart pending".
TEST(ReporterCopyIsGoneOnceTheReporterHasEnded) {
    TempFolder reports;
    const std::wstring report = reports / L"children.txt";
    SetEnvironmentVariableW(L"KELVOR_CHILD_REPORT", report.c_str());
    const std::vector<std::wstring> foldersBefore = ReporterFolders();
    const std::wstring pendingBefore = PendingRenames();
    createChildProcess = RecordingCreateProcess;
    started.clear();

    ReportInstallEvent("89226557_2014/3.8450.21830/2 startinstall", "Ver");

    createChildProcess = CreateProcessW;
    CHECK(started.size() == 1);
    if (started.size() == 1) {
        const std::vector<std::wstring> arguments = SplitAsTheRuntimeDoes(started[0].givenLine);
        CHECK(arguments.size() == 3 && arguments[1] == L"89226557_2014/3.8450.21830/2" &&
              arguments[2] == L"startinstall");
        CHECK((started[0].creationFlags & CREATE_DEFAULT_ERROR_MODE) != 0);
        if (started[0].process) CloseHandle(started[0].process);
    }
    CHECK(ReadBytes(report).compare(0, 2, "3|") == 0);  // it ran
    CHECK(ReporterFolders() == foldersBefore);
    CHECK(PendingRenames() == pendingBefore);
    SetEnvironmentVariableW(L"KELVOR_CHILD_REPORT", nullptr);
}

namespace {

const ShellProcessFinder savedShellFinder = findShellProcess;
DWORD standInShell = 0;
DWORD StandInShell() { return standInShell; }

DWORD clientParent = 0;

// Records the new process's parent while it is still suspended.
BOOL WINAPI ParentRecordingCreateProcess(const wchar_t* applicationName, wchar_t* commandLine,
                                         SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,
                                         BOOL inheritHandles, DWORD creationFlags, void* environment,
                                         const wchar_t* currentFolder, STARTUPINFOW* startup,
                                         PROCESS_INFORMATION* process) {
    const BOOL created = CreateProcessW(applicationName, commandLine, processAttributes, threadAttributes,
                                        inheritHandles, creationFlags, environment, currentFolder, startup, process);
    if (!created) return FALSE;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == process->dwProcessId) clientParent = entry.th32ParentProcessID;
    }
    CloseHandle(snapshot);
    return TRUE;
}

}  // namespace

// The client is the desktop shell's child (and so has the shell's token, the
// signed-in user's at medium integrity on Windows), not the installer's. A
// shell that cannot be opened, as another user's cannot, means no client and a
// line in the install log. A suspended program stands in for the shell here.
TEST(TheClientIsStartedAsTheDesktopShellsChild) {
    TempFolder root, reports;
    const std::wstring client = root / L"kelvor.exe";
    CHECK(CopyFileW(ReportingProgram().c_str(), client.c_str(), FALSE));
    ForgetWrittenPayload();
    RememberAsWritten("kelvor.exe", client);
    SetEnvironmentVariableW(L"KELVOR_CHILD_REPORT", (reports / L"children.txt").c_str());
    char savedFolder[kPathSize];
    memcpy(savedFolder, installManifest.installDir, kPathSize);

    std::wstring shellLine = L"\"" + ReportingProgram() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION shell = {};
    CHECK(CreateProcessW(nullptr, &shellLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                         &startup, &shell));
    struct Case { int line; DWORD shellId; bool starts; };
    const Case cases[] = {
        {__LINE__, shell.dwProcessId, true},
        {__LINE__, 0xFFFFFFF0u, false},  // a shell this process may not open
    };
    createChildProcess = ParentRecordingCreateProcess;
    findShellProcess = StandInShell;
    for (const Case& c : cases) {
        strcpy(installManifest.installDir, Narrow(root.Path()).c_str());
        standInShell = c.shellId;
        clientParent = 0;
        DeleteFileW(InstallLogPath());
        LaunchClient(L"kelvor.exe");
        CHECK_AT(c.line, clientParent == (c.starts ? shell.dwProcessId : 0));
        CHECK_AT(c.line, (ReadBytes(InstallLogPath()).find("client not started") != std::string::npos) == !c.starts);
    }
    findShellProcess = savedShellFinder;
    createChildProcess = CreateProcessW;
    TerminateProcess(shell.hProcess, 0);
    CloseHandle(shell.hThread);
    CloseHandle(shell.hProcess);
    DeleteFileW(InstallLogPath());
    memcpy(installManifest.installDir, savedFolder, kPathSize);
    SetEnvironmentVariableW(L"KELVOR_CHILD_REPORT", nullptr);
    ForgetWrittenPayload();
}
