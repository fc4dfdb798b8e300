// A small Windows program through which the end-to-end tests look at the
// machine as another program would. Output is UTF-8, one item per line.
//   probe acp                          the system code page
//   probe winver                       "major.minor" of the Windows version ntdll's RtlGetVersion reports
//   probe reg32|reg64 KEY VALUE        type and data of HKLM\KEY VALUE in that registry view
//   probe regset32 KEY VALUE DATA      writes a REG_SZ value in the 32-bit view
//   probe regdel32 KEY                 deletes a key of the 32-bit view
//   probe haskey32 KEY                 prints 1 when HKLM\KEY opens in the 32-bit view, else 0
//   probe lnk PATH                     target, arguments, working folder and show command of a shortcut
//   probe verb NAME PATH...            appends "verb NAME PATH" to KELVOR_SAMPLE_LOG (a shell verb handler)
//   probe run PROGRAM ARGS...          runs PROGRAM as a Windows updater would and prints its exit code
//   probe mutex NAME                   prints 1 when a mutex of that name exists, else 0
//   probe run-with-temp FOLDER PROGRAM ARGS...  the same as run, with TEMP and TMP set to FOLDER
//   probe dacl PATH                    the access list of a file or folder as SDDL
//   probe keeps-acls                   prints 1 when this system keeps a folder's access list as set, else 0;
//                                      exit code 1 when its folder could not be made or read
//   probe hold PATH STOP               opens PATH for reading, sharing reading only, prints "held", and keeps
//                                      it open until the file STOP exists (at most 5 minutes)
//   probe queryend IMAGE               sends WM_QUERYENDSESSION to every visible top-level window of the
//                                      programs whose file name is IMAGE; one line a window: its class and
//                                      the answer (1 lets the session end, 0 holds it off)
//   probe ancestors NAME WAIT_MS       waits at most WAIT_MS for a process of that program name, then prints the
//                                      program names of its parent, that one's parent, ..., one a line
//                                      ("gone" for a parent that no longer runs); exit code 1 when none came
//   probe shell STOP                   stands in for the desktop shell: makes a window the session's shell
//                                      window (SetShellWindow), prints "shell", and keeps it until the file
//                                      STOP exists (at most 5 minutes); exit code 1 when it could not
//   probe move-when-gone WATCHED FOLDER TO  moves FOLDER to TO the moment WATCHED is gone; prints "moved" or
//                                      "refused <error>"
#include <windows.h>
#include <aclapi.h>
#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

void Print(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], size, nullptr, nullptr);
    utf8 += "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

int ReadValue(REGSAM view, const wchar_t* path, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return 1;
    wchar_t data[2048] = {};
    DWORD type = 0;
    DWORD size = sizeof(data) - sizeof(wchar_t);
    const LONG status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return 2;
    Print(std::to_wstring(type));
    Print(std::to_wstring(size));
    Print(data);
    return 0;
}

int WriteValue(const wchar_t* path, const wchar_t* name, const wchar_t* text) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return 1;
    }
    const LONG status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                       static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 0 : 2;
}

int HasKey(const wchar_t* path) {
    HKEY key = nullptr;
    const bool opens = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WOW64_32KEY, &key) == ERROR_SUCCESS;
    if (opens) RegCloseKey(key);
    Print(opens ? L"1" : L"0");
    return 0;
}

int ReadShortcut(const wchar_t* path) {
    CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    int result = 1;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path, STGM_READ))) {
        wchar_t text[MAX_PATH * 4] = {};
        link->GetPath(text, MAX_PATH * 4, nullptr, SLGP_RAWPATH);
        Print(text);
        text[0] = 0;
        link->GetArguments(text, MAX_PATH * 4);
        Print(text);
        text[0] = 0;
        link->GetWorkingDirectory(text, MAX_PATH * 4);
        Print(text);
        int show = 0;
        link->GetShowCmd(&show);
        Print(std::to_wstring(show));
        result = 0;
    }
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
    return result;
}

int LogVerb(int argc, wchar_t** argv) {
    std::wstring line = L"verb";
    for (int i = 2; i < argc; ++i) line += std::wstring(L" ") + argv[i];
    line += L"\n";
    wchar_t logPath[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"KELVOR_SAMPLE_LOG", logPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size - 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, &utf8[0], size, nullptr, nullptr);
    HANDLE log = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(log, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(log);
    return 0;
}

// Quotes one argument so that the C runtime's rules give it back unchanged.
std::wstring QuoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// The exit code a Windows parent reads. (The status of the Unix process that
// Wine runs a program in can differ when threads end while the process exits.)
int RunAndReport(int argc, wchar_t** argv) {
    std::wstring commandLine = QuoteArgument(argv[2]);
    for (int i = 3; i < argc; ++i) commandLine += L" " + QuoteArgument(argv[i]);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(argv[2], &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        Print(L"start failed " + std::to_wstring(GetLastError()));
        return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    Print(std::to_wstring(code));
    return 0;
}

int MutexExists(const wchar_t* name) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (mutex) CloseHandle(mutex);
    Print(mutex ? L"1" : L"0");
    return 0;
}

// The access list as SDDL, "D:" with "P" when nothing is inherited; empty when unreadable.
std::wstring DaclText(const wchar_t* path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoW(path, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor) != ERROR_SUCCESS) {
        return L"";
    }
    LPWSTR text = nullptr;
    std::wstring result;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        result = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return result;
}

// Wine may not store access lists: a folder made with one is read back.
// Exit code 1 (and no answer) when the folder cannot be made or its list read:
// a probe that failed says nothing about the system.
int KeepsAcls() {
    const wchar_t kAccess[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"probe-acl-" + std::to_wstring(GetCurrentProcessId());
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAccess, SDDL_REVISION_1, &descriptor, nullptr)) return 1;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    const bool created = CreateDirectoryW(folder.c_str(), &attributes) != FALSE;
    LocalFree(descriptor);
    if (!created) return 1;
    const std::wstring readBack = DaclText(folder.c_str());
    RemoveDirectoryW(folder.c_str());
    if (readBack.empty()) return 1;
    Print(readBack == kAccess ? L"1" : L"0");
    return 0;
}

// An unprivileged program's move at the moment the installer deletes its
// stale files: watches for watched to disappear (at most 60 s), then at once
// tries to move folder away. Prints "moved" or "refused <error>".
int MoveWhenGone(const wchar_t* watched, const wchar_t* folder, const wchar_t* movedTo) {
    for (int i = 0; i < 60000 && GetFileAttributesW(watched) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(1);
    if (MoveFileExW(folder, movedTo, 0)) {
        Print(L"moved");
        return 0;
    }
    Print(L"refused " + std::to_wstring(GetLastError()));
    return 0;
}

// Another program of the same user holding a file open as an attacker would:
// nobody can write, rename or delete it meanwhile.
int Hold(const wchar_t* path, const wchar_t* stop) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Print(L"open failed " + std::to_wstring(GetLastError()));
        return 1;
    }
    Print(L"held");
    for (int waited = 0; waited < 300000 && GetFileAttributesW(stop) == INVALID_FILE_ATTRIBUTES; waited += 100) {
        Sleep(100);
    }
    CloseHandle(file);
    return 0;
}

struct QueryEnd {
    std::wstring image;
    int windows = 0;
};

BOOL CALLBACK QueryEndOf(HWND window, LPARAM data) {
    auto& query = *reinterpret_cast<QueryEnd*>(data);
    if (!IsWindowVisible(window)) return TRUE;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HANDLE opened = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!opened) return TRUE;
    wchar_t path[MAX_PATH];
    DWORD length = MAX_PATH;
    const bool named = QueryFullProcessImageNameW(opened, 0, path, &length);
    CloseHandle(opened);
    const wchar_t* name = named ? wcsrchr(path, L'\\') : nullptr;
    if (!name || lstrcmpiW(name + 1, query.image.c_str()) != 0) return TRUE;
    wchar_t className[128] = L"";
    GetClassNameW(window, className, 128);
    DWORD_PTR answer = 0;
    const bool answered = SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    Print(std::wstring(className) + L" " + (answered ? std::to_wstring(answer ? 1 : 0) : L"none"));
    ++query.windows;
    return TRUE;
}

int QueryEndSession(const wchar_t* image) {
    QueryEnd query{image};
    EnumWindows(QueryEndOf, reinterpret_cast<LPARAM>(&query));
    return query.windows ? 0 : 1;
}

// Wine's explorer.exe registers no shell window (GetShellWindow gives none), so
// the tests that need one register this program's.
int StandInForShell(const wchar_t* stop) {
    HWND window = CreateWindowExW(0, L"STATIC", L"shell stand-in", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    // Not in the headers: looked up in user32, which has it since Windows 2000.
    using SetShellWindowFn = BOOL(WINAPI*)(HWND);
    const auto setShellWindow = reinterpret_cast<SetShellWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetShellWindow")));
    if (!window || !setShellWindow || !setShellWindow(window)) {
        Print(L"refused " + std::to_wstring(GetLastError()));
        return 1;
    }
    Print(L"shell");
    for (int waited = 0; waited < 300000 && GetFileAttributesW(stop) == INVALID_FILE_ATTRIBUTES; waited += 100) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(100);
    }
    DestroyWindow(window);
    return 0;
}

struct ProcessRow {
    DWORD id;
    DWORD parent;
    std::wstring name;
};

std::vector<ProcessRow> RunningProcesses() {
    std::vector<ProcessRow> rows;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return rows;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        rows.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
    }
    CloseHandle(snapshot);
    return rows;
}

const ProcessRow* FindProcess(const std::vector<ProcessRow>& rows, DWORD id) {
    for (const ProcessRow& row : rows) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

int PrintAncestors(const wchar_t* name, int waitMs) {
    for (int waited = 0; waited <= waitMs; waited += 100) {
        const std::vector<ProcessRow> rows = RunningProcesses();
        for (const ProcessRow& row : rows) {
            if (_wcsicmp(row.name.c_str(), name) != 0) continue;
            const ProcessRow* at = &row;
            for (int depth = 0; depth < 16 && at->parent != 0; ++depth) {
                const ProcessRow* parent = FindProcess(rows, at->parent);
                if (!parent) {
                    Print(L"gone");
                    break;
                }
                Print(parent->name);
                at = parent;
            }
            return 0;
        }
        Sleep(100);
    }
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc >= 2 ? argv[1] : L"";
    if (command == L"acp") {
        Print(std::to_wstring(GetACP()));
        return 0;
    }
    if (command == L"winver") {
        using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
        const auto getVersion = reinterpret_cast<RtlGetVersionFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
        OSVERSIONINFOW info = {};
        info.dwOSVersionInfoSize = sizeof(info);
        if (!getVersion || getVersion(&info) != 0) return 1;
        Print(std::to_wstring(info.dwMajorVersion) + L"." + std::to_wstring(info.dwMinorVersion));
        return 0;
    }
    if ((command == L"reg32" || command == L"reg64") && argc == 4) {
        return ReadValue(command == L"reg32" ? KEY_WOW64_32KEY : KEY_WOW64_64KEY, argv[2], argv[3]);
    }
    if (command == L"regset32" && argc == 5) return WriteValue(argv[2], argv[3], argv[4]);
    if (command == L"regdel32" && argc == 3) {
        return RegDeleteKeyExW(HKEY_LOCAL_MACHINE, argv[2], KEY_WOW64_32KEY, 0) == ERROR_SUCCESS ? 0 : 1;
    }
    if (command == L"haskey32" && argc == 3) return HasKey(argv[2]);
    if (command == L"lnk" && argc == 3) return ReadShortcut(argv[2]);
    if (command == L"verb" && argc >= 3) return LogVerb(argc, argv);
    if (command == L"run" && argc >= 3) return RunAndReport(argc, argv);
    if (command == L"mutex" && argc == 3) return MutexExists(argv[2]);
    if (command == L"run-with-temp" && argc >= 4) {
        SetEnvironmentVariableW(L"TEMP", argv[2]);
        SetEnvironmentVariableW(L"TMP", argv[2]);
        return RunAndReport(argc - 1, argv + 1);
    }
    if (command == L"dacl" && argc == 3) {
        const std::wstring text = DaclText(argv[2]);
        Print(text);
        return text.empty() ? 1 : 0;
    }
    if (command == L"keeps-acls") return KeepsAcls();
    if (command == L"move-when-gone" && argc == 5) return MoveWhenGone(argv[2], argv[3], argv[4]);
    if (command == L"hold" && argc == 4) return Hold(argv[2], argv[3]);
    if (command == L"queryend" && argc == 3) return QueryEndSession(argv[2]);
    if (command == L"shell" && argc == 3) return StandInForShell(argv[2]);
    if (command == L"ancestors" && argc == 4) return PrintAncestors(argv[2], _wtoi(argv[3]));
    std::fprintf(stderr, "usage: see the comment at the top of probe.cpp\n");
    return 64;
}
