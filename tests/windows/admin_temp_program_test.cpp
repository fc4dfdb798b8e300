// A program the elevated installer writes and then starts: a fresh folder
// below %TEMP% for each, the file held against writes, deletion and renames
// until it has started, and both deleted at the next restart, file first.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/admin_temp_program.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }
std::wstring NameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

std::wstring TempPath() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring path = temp;
    return path.substr(0, path.size() - 1);  // without the trailing separator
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

TEST(AdminTempProgramLiesAloneInAFreshFolderBelowTemp) {
    const std::string bytes = "MZ not really a program";
    AdminTempProgram first, second;
    CHECK(first.Write(L"Kun", bytes.data(), static_cast<DWORD>(bytes.size())));
    CHECK(second.Write(L"Verbose", bytes.data(), static_cast<DWORD>(bytes.size())));
    CHECK(IsTempFileName(NameOf(first.Path()), L"Kun"));
    CHECK(IsTempFileName(NameOf(second.Path()), L"Ver"));  // only the first three characters
    CHECK(FolderOf(first.Path()) == first.Folder());
    CHECK(lstrcmpiW(FolderOf(first.Folder()).c_str(), TempPath().c_str()) == 0);
    CHECK(first.Folder() != second.Folder());
    CHECK(ReadBytes(first.Path()) == bytes);

    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((first.Folder() + L"\\*").c_str(), &entry);
    std::vector<std::wstring> names;
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &entry)) {
        if (lstrcmpW(entry.cFileName, L".") != 0 && lstrcmpW(entry.cFileName, L"..") != 0) {
            names.push_back(entry.cFileName);
        }
    }
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    CHECK(names.size() == 1 && names[0] == NameOf(first.Path()));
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
    // Let go, the file can be opened for writing again (by an administrator).
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);

    const std::vector<std::wstring> pending = PendingDeletions();
    const size_t fileIndex = IndexOf(pending, path);
    const size_t folderIndex = IndexOf(pending, folder);
    CHECK(fileIndex < pending.size() && folderIndex < pending.size());
    CHECK(fileIndex < folderIndex);  // the folder is empty by its turn
}

// The loader maps the program while this process still holds it.
TEST(AdminTempProgramStartsWhileHeld) {
    const std::string reporter = ReadBytes(OwnFolder() + L"\\..\\..\\sample-programs\\statistics_reporter.exe");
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
    const bool started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &process) != FALSE;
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
