#include "engine/previous_install.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "engine/registry_registration.h"
#include "engine/shortcut_places.h"
#include "engine/uninstall_data_file.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

namespace {

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// A field names a file only as a bare file name: nothing outside the desktop folder can be reached.
void DeleteDesktopFile(const std::wstring& desktop, const std::u16string& fileName) {
    if (!IsPlainFileName(fileName)) return;
    DeleteFileW((desktop + L"\\" + Wide(fileName)).c_str());
}

}  // namespace

void RemovePreviousDesktopShortcuts() {
    wchar_t folder[kPathSize];
    if (!NarrowToWide(installManifest.installDir, folder, kPathSize)) return;
    PreviousInstallNames names;
    if (!ReadPreviousInstallNames(folder, names)) return;
    const std::wstring desktop = GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY);
    if (desktop.empty()) return;
    if (!IsInnoIdentification(names.identification)) DeleteDesktopFile(desktop, names.identification);
    DeleteDesktopFile(desktop, ShortcutFileOfName(names.name));
}
