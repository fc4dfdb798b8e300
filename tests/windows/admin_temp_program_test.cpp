// A program the elevated installer writes and then starts: a fresh admin-only
// folder below the Windows folder's "Temp" for each, the file held against
// writes, deletion and renames until it has started, started only when the new
// process's image is that file, and both deleted when it is let go: at once
// when the program has ended, at the next restart (file first) when it still runs.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/admin_temp_program.h"
#include "platform/held_program.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }
std::wstring NameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

std::wstring SystemTemp() {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows) + L"\\Temp";
}

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    std::vector<std::wstring> names;
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &entry)) {
        if (lstrcmpW(entry.cFileName, L".") != 0 && lstrcmpW(entry.cFileName, L"..") != 0) {
            names.push_back(entry.cFileName);
        }
    }
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    return names;
}

// The access list of a file or folder as SDDL; empty when unreadable.
std::wstring DaclText(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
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

// Wine keeps no access list on disk: it reads back one made from the Unix
// mode bits, whatever was set. A folder made with a list tells.
bool KeepsAccessLists() {
    const wchar_t kAccess[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    TempFolder scratch;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAccess, SDDL_REVISION_1, &descriptor, nullptr)) {
        return false;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    const std::wstring folder = scratch / L"listed";
    const bool kept = CreateDirectoryW(folder.c_str(), &attributes) && DaclText(folder) == kAccess;
    LocalFree(descriptor);
    return kept;
}

void SetUserTemp(const wchar_t* folder) {
    SetEnvironmentVariableW(L"TEMP", folder);
    SetEnvironmentVariableW(L"TMP", folder);
}

std::wstring UserTemp() {
    wchar_t temp[32767];
    const DWORD length = GetEnvironmentVariableW(L"TEMP", temp, 32767);
    return length && length < 32767 ? std::wstring(temp) : std::wstring();
}

// As GetTempFileName names them: the prefix, one to four hexadecimal digits, ".tmp".
bool IsTempFileName(const std::wstring& name, const std::wstring& prefix) {
    if (name.size() < prefix.size() + 5 || name.size() > prefix.size() + 8) return false;
    if (name.compare(0, prefix.size(), prefix) != 0 || name.compare(name.size() - 4, 4, L".tmp") != 0) return false;
    return name.find_first_not_of(L"0123456789ABCDEFabcdef", prefix.size()) == name.size() - 4;
}

// The paths Windows deletes at its next restart, in the order they were registered.
std::vector<std::wstring> PendingDeletions() {
    HKEY key = nullptr;
    std::vector<std::wstring> paths;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ,
                      &key) != ERROR_SUCCESS) {
        return paths;
    }
    DWORD size = 0;
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size);
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                     &size);
    RegCloseKey(key);
    // Pairs of a source ("\??\" and its path) and a target, empty for a deletion.
    for (size_t k = 0; k < data.size() && data[k];) {
        const std::wstring source = &data[k];
        k += source.size() + 1;
        const std::wstring target = k < data.size() ? &data[k] : L"";
        k += target.size() + 1;
        if (target.empty() && source.compare(0, 4, L"\\??\\") == 0) paths.push_back(source.substr(4));
    }
    return paths;
}

size_t IndexOf(const std::vector<std::wstring>& paths, const std::wstring& path) {
    for (size_t k = 0; k < paths.size(); ++k) {
        if (lstrcmpiW(paths[k].c_str(), path.c_str()) == 0) return k;
    }
    return paths.size();
}

}  // namespace

// The user decides where %TEMP% lies; the program never goes there.
TEST(AdminTempProgramLiesAloneInAFreshFolderBelowTheWindowsTemp) {
    const std::string bytes = "MZ not really a program";
    const std::wstring ownTemp = UserTemp();
    TempFolder userTemp;
    SetUserTemp(userTemp.Path().c_str());
    AdminTempProgram first, second;
    CHECK(first.Write(L"Kun", bytes.data(), static_cast<DWORD>(bytes.size())));
    CHECK(second.Write(L"Verbose", bytes.data(), static_cast<DWORD>(bytes.size())));
    SetUserTemp(ownTemp.c_str());

    CHECK(IsTempFileName(NameOf(first.Path()), L"Kun"));
    CHECK(IsTempFileName(NameOf(second.Path()), L"Ver"));  // only the first three characters
    CHECK(FolderOf(first.Path()) == first.Folder());
    CHECK(lstrcmpiW(FolderOf(first.Folder()).c_str(), SystemTemp().c_str()) == 0);
    CHECK(NameOf(first.Folder()).compare(0, 7, L"kelvor-") == 0);
    CHECK(first.Folder() != second.Folder());
    CHECK(ReadBytes(first.Path()) == bytes);
    CHECK(NamesIn(first.Folder()) == std::vector<std::wstring>{NameOf(first.Path())});
    CHECK(NamesIn(userTemp.Path()).empty());
}

// Full control for SYSTEM and Administrators, read and execute for the owner,
// nothing inherited: on the folder, and inherited by the program in it.
TEST(AdminTempProgramsFolderLetsOnlyAdministratorsWrite) {
    if (!KeepsAccessLists()) {
        // Wine 8 stores no access list; Windows keeps the one the folder was made with.
        std::printf("skipped: this system keeps no access lists on files, so none can be read back\n");
        return;
    }
    AdminTempProgram program;
    CHECK(program.Write(L"Ver", "x", 1));
    CHECK(DaclText(program.Folder()) == L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;OW)");
    // The program inherits it: every entry of its list is for one of the three.
    const std::wstring file = DaclText(program.Path());
    size_t entries = 0;
    for (size_t end = file.find(L')'); end != std::wstring::npos; end = file.find(L')', end + 1), ++entries) {
        const std::wstring trustee = file.substr(end - 2, 2);
        CHECK(trustee == L"SY" || trustee == L"BA" || trustee == L"OW");
    }
    CHECK(entries >= 2);
}

TEST(AdminTempProgramIsHeldAgainstChangesUntilItEnds) {
    const std::string bytes = "the program";
    std::wstring path, folder;
    {
        AdminTempProgram program;
        CHECK(program.Write(L"Ver", bytes.data(), static_cast<DWORD>(bytes.size())));
        path = program.Path();
        folder = program.Folder();
        struct Change { int line; const wchar_t* what; std::function<bool()> succeeds; };
        const Change changes[] = {
            {__LINE__, L"write", [&] {
                 HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
                 if (file == INVALID_HANDLE_VALUE) return false;
                 CloseHandle(file);
                 return true;
             }},
            {__LINE__, L"delete", [&] { return DeleteFileW(path.c_str()) != FALSE; }},
            {__LINE__, L"replace", [&] {
                 TempFolder other;
                 WriteBytes(other / L"planted", "planted");
                 return MoveFileExW((other / L"planted").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
             }},
            {__LINE__, L"rename the folder", [&] { return MoveFileW(folder.c_str(), (folder + L"-x").c_str()) != FALSE; }},
        };
        for (const Change& change : changes) CHECK_AT(change.line, !change.succeeds());
        CHECK(ReadBytes(path) == bytes);  // reading is shared
    }
    // Let go, nothing runs from it: file and folder are deleted at once, and
    // nothing waits for the next restart of Windows.
    CHECK(!Exists(path) && !Exists(folder));
    const std::vector<std::wstring> pending = PendingDeletions();
    CHECK(IndexOf(pending, path) == pending.size() && IndexOf(pending, folder) == pending.size());
}

std::wstring ReporterProgram() { return OwnFolder() + L"\\..\\..\\sample-programs\\statistics_reporter.exe"; }

// The loader maps the program while this process still holds it.
TEST(AdminTempProgramStartsWhileHeld) {
    const std::string reporter = ReadBytes(ReporterProgram());
    CHECK(!reporter.empty());
    TempFolder logs;
    const std::wstring log = logs / L"sample.log";
    SetEnvironmentVariableW(L"KELVOR_SAMPLE_LOG", log.c_str());

    AdminTempProgram program;
    CHECK(program.Write(L"Ver", reporter.data(), static_cast<DWORD>(reporter.size())));
    std::wstring commandLine = L"\"" + program.Path() + L"\" started";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    const bool started =
        StartHeldProgram(program.Held(), nullptr, &commandLine[0], false, 0, nullptr, startup, process);
    CHECK(started);
    if (started) {
        CHECK(WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        CHECK(code == 0);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    std::wstring name = NameOf(program.Path());
    CHECK(ReadBytes(log) == std::string(name.begin(), name.end()) + " started\n");
    SetEnvironmentVariableW(L"KELVOR_SAMPLE_LOG", nullptr);
}

// Whatever the path leads to when the process is made, only the held file
// runs: another program at the path (a link re-pointed, a folder above
// replaced) is ended before its first instruction. Under Wine no Windows
// program can move the held file away from its path, so the path is made to
// name another file from the start: a copy of the same program elsewhere.
TEST(StartHeldProgramRunsOnlyTheHeldFile) {
    const std::string reporter = ReadBytes(ReporterProgram());
    TempFolder elsewhere;
    const std::wstring other = elsewhere / L"Ver1234.tmp";
    CHECK(WriteBytes(other, reporter));
    AdminTempProgram program;
    CHECK(program.Write(L"Ver", reporter.data(), static_cast<DWORD>(reporter.size())));

    struct Case { int line; std::wstring path; bool asApplicationName; bool runs; };
    const Case cases[] = {
        {__LINE__, program.Path(), false, true},
        {__LINE__, program.Path(), true, true},
        {__LINE__, other, false, false},  // the same bytes, another file
        {__LINE__, other, true, false},
    };
    for (const Case& c : cases) {
        TempFolder logs;
        const std::wstring log = logs / L"sample.log";
        SetEnvironmentVariableW(L"KELVOR_SAMPLE_LOG", log.c_str());
        std::wstring commandLine = L"\"" + c.path + L"\" started";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        const bool started = StartHeldProgram(program.Held(), c.asApplicationName ? c.path.c_str() : nullptr,
                                              &commandLine[0], false, 0, nullptr, startup, process);
        const DWORD error = GetLastError();
        CHECK_AT(c.line, started == c.runs);
        if (started) {
            CHECK_AT(c.line, WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        } else {
            CHECK_AT(c.line, error == ERROR_ACCESS_DENIED && process.hProcess == nullptr);
            Sleep(500);  // a program that ran after all would have logged by now
        }
        const std::wstring name = NameOf(c.path);
        CHECK_AT(c.line, ReadBytes(log) == (c.runs ? std::string(name.begin(), name.end()) + " started\n" : ""));
        SetEnvironmentVariableW(L"KELVOR_SAMPLE_LOG", nullptr);
    }
    CHECK(DeleteFileW(other.c_str()));  // the refused program was ended: its file is free
}

// The program is let go after its described wait. One that has ended leaves
// nothing; one that still runs cannot be deleted (Windows, and Wine too,
// refuse to delete the file of a running program), so it and its folder wait
// for the next restart, the file first so that the folder is empty by its turn.
TEST(AdminTempProgramIsDeletedOnceItHasEndedAndAtTheRestartOnlyWhileItRuns) {
    const std::string reporter = ReadBytes(ReporterProgram());
    struct Case { int line; const wchar_t* hangMs; bool endedWhenLetGo; };
    const Case cases[] = {
        {__LINE__, L"", true},
        {__LINE__, L"20000", false},
    };
    for (const Case& c : cases) {
        SetEnvironmentVariableW(L"KELVOR_SAMPLE_HANG_MS", *c.hangMs ? c.hangMs : nullptr);
        std::wstring path, folder;
        PROCESS_INFORMATION process = {};
        {
            AdminTempProgram program;
            CHECK_AT(c.line, program.Write(L"Ver", reporter.data(), static_cast<DWORD>(reporter.size())));
            path = program.Path();
            folder = program.Folder();
            std::wstring commandLine = L"\"" + path + L"\" started";
            STARTUPINFOW startup = {};
            startup.cb = sizeof(startup);
            CHECK_AT(c.line,
                     StartHeldProgram(program.Held(), nullptr, &commandLine[0], false, 0, nullptr, startup, process));
            if (c.endedWhenLetGo) CHECK_AT(c.line, WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0);
        }
        const std::vector<std::wstring> pending = PendingDeletions();
        const size_t fileIndex = IndexOf(pending, path);
        const size_t folderIndex = IndexOf(pending, folder);
        if (c.endedWhenLetGo) {
            CHECK_AT(c.line, !Exists(path) && !Exists(folder));
            CHECK_AT(c.line, fileIndex == pending.size() && folderIndex == pending.size());
        } else {
            CHECK_AT(c.line, Exists(path));
            CHECK_AT(c.line, fileIndex < folderIndex && folderIndex < pending.size());
            TerminateProcess(process.hProcess, 0);
            WaitForSingleObject(process.hProcess, 30000);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            process = {};
            CHECK_AT(c.line, DeleteFileW(path.c_str()) && RemoveDirectoryW(folder.c_str()));  // free now
        }
        if (process.hProcess) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    SetEnvironmentVariableW(L"KELVOR_SAMPLE_HANG_MS", nullptr);
}
