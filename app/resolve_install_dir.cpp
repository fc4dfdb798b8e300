#include "app/resolve_install_dir.h"

#include <windows.h>

#include "manifest/install_manifest.h"
#include "manifest/resolve_install_dir.h"
#include "platform/code_page.h"

namespace {

// The variable as a 32-bit program sees it. On 64-bit Windows a 32-bit
// program's PROGRAMFILES is the "Program Files (x86)" folder; the 64-bit build
// reads that folder under its own name, so that both builds propose the same
// default folder and find each other's install.
const wchar_t* VariableAsThirtyTwoBitSeesIt(const wchar_t* name) {
#ifdef _WIN64
    if (lstrcmpiW(name, L"PROGRAMFILES") == 0 && GetEnvironmentVariableW(L"ProgramFiles(x86)", nullptr, 0) != 0) {
        return L"ProgramFiles(x86)";
    }
#endif
    return name;
}

bool ReadVariable(const char* name, char* out) {
    wchar_t wideName[kPathSize];
    wchar_t value[kPathSize];
    if (!NarrowToWide(name, wideName, kPathSize)) return false;
    const DWORD length = GetEnvironmentVariableW(VariableAsThirtyTwoBitSeesIt(wideName), value, kPathSize);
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
