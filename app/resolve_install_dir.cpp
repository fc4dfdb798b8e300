#include "app/resolve_install_dir.h"

#include <windows.h>

#include "manifest/install_manifest.h"
#include "manifest/resolve_install_dir.h"
#include "platform/code_page.h"

namespace {

bool ReadVariable(const char* name, char* out) {
    wchar_t wideName[kPathSize];
    wchar_t value[kPathSize];
    if (!NarrowToWide(name, wideName, kPathSize)) return false;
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
