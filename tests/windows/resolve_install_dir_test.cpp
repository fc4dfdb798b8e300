// The default folder's Program Files is the one the system records, not the
// %ProgramFiles% of the environment: a value in the user's own environment can
// shadow that variable for the elevated installer. (Wine builds a program's
// environment with its own Program Files values, so only a change made inside
// the process shows the difference.)
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "app/resolve_install_dir.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"
#include "tests/check.h"

TEST(TheDefaultFolderIsTheSystemsProgramFilesWhateverTheEnvironmentSays) {
    char saved[kPathSize];
    memcpy(saved, installManifest.installDir, kPathSize);
    PWSTR system = nullptr;
    CHECK(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramFilesX86, KF_FLAG_DONT_VERIFY, nullptr, &system)));
    char expected[kPathSize] = {};
    CHECK(system && WideToNarrowExact(system, expected, kPathSize));
    CoTaskMemFree(system);
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)"}) {
        SetEnvironmentVariableW(name, L"C:\\users\\bob\\shadow");
    }
    strcpy(installManifest.installDir, "{PROGRAMFILES}/kelvor");

    ResolveInstallDir();

    const std::string resolved = installManifest.installDir;
    CHECK(resolved.find("shadow") == std::string::npos);
    CHECK(resolved.compare(0, strlen(expected), expected) == 0);
    memcpy(installManifest.installDir, saved, kPathSize);
}
