#include "app/resolve_install_dir.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>

#include "manifest/install_manifest.h"
#include "manifest/resolve_install_dir.h"
#include "platform/code_page.h"

namespace {

// PROGRAMFILES is the machine's Program Files folder of 32-bit programs, as
// the system records it ("Program Files (x86)" on 64-bit Windows, for both
// builds, so that each proposes the same default folder and finds the
// other's install): not the environment variable, which a value in the
// user's own environment can shadow for the elevated installer.
bool ReadProgramFiles(char* out) {
    PWSTR folder = nullptr;
    const bool known = SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramFilesX86, KF_FLAG_DONT_VERIFY, nullptr, &folder));
    const bool fits = known && folder && wcsnlen(folder, kPathSize) < static_cast<size_t>(kPathSize) &&
                      WideToNarrowExact(folder, out, kPathSize);
    CoTaskMemFree(folder);
    return fits;
}

bool ReadVariable(const char* name, char* out) {
    wchar_t wideName[kPathSize];
    wchar_t value[kPathSize];
    if (!NarrowToWide(name, wideName, kPathSize)) return false;
    if (lstrcmpiW(wideName, L"PROGRAMFILES") == 0) return ReadProgramFiles(out);
    const DWORD length = GetEnvironmentVariableW(wideName, value, kPathSize);
    if (length == 0 || length >= kPathSize) return false;
    return WideToNarrowExact(value, out, kPathSize);
}

bool ReadCurrentDirectory(char* out) {
    wchar_t current[kPathSize];
    const DWORD length = GetCurrentDirectoryW(kPathSize, current);
    if (length == 0 || length >= kPathSize) return false;
    return WideToNarrowExact(current, out, kPathSize);
}

}  // namespace

void ResolveInstallDir() {
    ResolveInstallDirFrom(installManifest.installDir, {ReadVariable, ReadCurrentDirectory});
}
