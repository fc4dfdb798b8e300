// Where system DLLs come from when the program's own folder holds DLLs of the
// same names, on a Windows without SetDefaultDllDirectories (Windows 7 without
// its update, Vista): there the program's folder is still searched first
// after SetDllDirectoryW(L""). Wine has that call everywhere; the child
// program's search set-up is given a finder that answers null, and Wine is
// told to prefer DLLs found beside the program ("n,b"), as Windows does.
#include <windows.h>

#include <string>

#include "tests/check.h"
#include "tests/windows/dll_search/dll_search_places.h"
#include "tests/windows/temp_folder.h"

namespace {

const wchar_t* const kPlantedNames[] = {L"netapi32.dll", L"comctl32.dll"};

// A copy of the child in a folder of its own beside the planted DLLs.
struct Downloads {
    Downloads() {
        child = folder / L"dll_search_child.exe";
        ok = CopyFileW((OwnFolder() + L"\\dll_search_child.exe").c_str(), child.c_str(), FALSE) != FALSE;
        for (const wchar_t* name : kPlantedNames) ok = ok && CopyFileW(KELVOR_PLANTED_DLL, (folder / name).c_str(), FALSE);
    }
    TempFolder folder;
    std::wstring child;
    bool ok = false;
};

// Runs the child with the planted names preferred from beside it; its exit code.
DWORD RunChild(const Downloads& downloads, const wchar_t* how) {
    wchar_t inherited[1024] = L"";
    GetEnvironmentVariableW(L"WINEDLLOVERRIDES", inherited, 1024);
    SetEnvironmentVariableW(L"WINEDLLOVERRIDES", (std::wstring(L"netapi32,comctl32=n,b;") + inherited).c_str());
    std::wstring commandLine = L"\"" + downloads.child + L"\" " + how;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(downloads.child.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                        downloads.folder.Path().c_str(), &startup, &process);
    SetEnvironmentVariableW(L"WINEDLLOVERRIDES", inherited);
    if (!started) return 0;
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

}  // namespace

TEST(ABareNameLoadsThePlantedDllWhenTheNewerSearchCallIsMissing) {
    // The fault the other cases guard against, and the proof that this Wine
    // would load a planted DLL from there at all.
    Downloads downloads;
    CHECK(downloads.ok);
    CHECK(RunChild(downloads, L"bare-name") == kFromOwnFolder);
}

TEST(SystemDllsComeFromTheSystemFolderWithOrWithoutTheNewerSearchCall) {
    Downloads downloads;
    CHECK(downloads.ok);
    CHECK(RunChild(downloads, L"system-library") == kFromSystemFolder);
    CHECK(RunChild(downloads, L"restricted") == kFromSystemFolder);
}

TEST(DelayLoadedDllsComeFromTheSystemFolder) {
    Downloads downloads;
    CHECK(downloads.ok);
    CHECK(RunChild(downloads, L"delay-load") == kFromSystemFolder);
}

TEST(CommonControlsComeFromTheAssemblyTheManifestNames) {
    // By its path in the system folder the loader would give version 5 (the
    // activation context redirects names, not that path); by its name the
    // context decides, before any folder is searched, and gives version 6 from
    // its assembly below the Windows folder. (Wine's two copies both report
    // version 5.81 through DllGetVersion, so only the place tells them apart.)
    Downloads downloads;
    CHECK(downloads.ok);
    CHECK(RunChild(downloads, L"common-controls") == kFromWindowsFolder);
}
