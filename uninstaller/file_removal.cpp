#include "uninstaller/file_removal.h"

#include <windows.h>

#include <cstring>

#include "engine/file_primitives.h"
#include "engine/install_folder_rules.h"
#include "engine/stale_files.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"
#include "platform/held_folder.h"
#include "uninstaller/uninstall_rules.h"

namespace {

bool SamePath(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

// The folder's working form: "/" separators and a trailing "/", as the install worker uses it.
bool WorkingFolder(const std::wstring& installFolder, char* folder) {
    char nativeForm[kPathSize];
    if (!WideToNarrowExact(installFolder.c_str(), folder, kPathSize)) return false;
    ToWorkingSeparators(folder, nativeForm);
    return AppendWorkingSeparator(folder);
}

bool EntryPath(const char* folder, const std::string& entry, std::wstring& path) {
    char narrow[kPathSize];
    wchar_t wide[kPathSize];
    if (!JoinInstallPath(narrow, folder, entry.c_str(), false) || !NarrowToWide(narrow, wide, kPathSize)) return false;
    path = wide;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return true;
}

// A folder that still holds something (the user's) stays, and that is no failure.
void RemoveFolderWhenEmpty(const std::wstring& path, RemovalOutcome& outcome) {
    if (IsLink(path.c_str()) || RemoveDirectoryW(path.c_str())) return;
    const DWORD error = GetLastError();
    if (!IsAlreadyGone(error) && error != ERROR_DIR_NOT_EMPTY) outcome.Fail(path, error);
}

// The stale-file list is removed as the install removes it; a file or folder
// of it that is still there afterwards is reported (the uninstaller aside:
// the list names it too).
void CheckStaleFilesGone(const char* folder, const std::wstring& uninstallerProgram, RemovalOutcome& outcome) {
    const auto& list = installManifest.staleFiles;
    for (int i = 0; i < list.count; ++i) {
        std::string entry = list.entries[i][0] == '/' ? list.entries[i] + 1 : list.entries[i];
        if (!entry.empty() && entry.back() == '/') entry.pop_back();
        std::wstring path;
        if (!EntryPath(folder, entry, path) || EntryCrossesLink(folder, entry.c_str()) || IsLink(path.c_str())) continue;
        if (SamePath(path, uninstallerProgram)) continue;
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) outcome.Fail(path, ERROR_DIR_NOT_EMPTY);
    }
}

}  // namespace

void RemoveInstalledFiles(const std::wstring& installFolder, const std::wstring& uninstallerProgram, RemovalOutcome& outcome) {
    char folder[kPathSize];
    if (!WorkingFolder(installFolder, folder)) {
        outcome.Fail(installFolder, ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    const std::vector<std::string> files = InstalledFiles(installManifest);
    for (const std::string& entry : files) {
        std::wstring path;
        if (!EntryPath(folder, entry, path) || EntryCrossesLink(folder, entry.c_str())) continue;
        if (!SamePath(path, uninstallerProgram)) DeleteFileReported(path, outcome);
    }
    {
        HeldFolder held;  // let go before the folder itself is removed
        if (held.Open(installFolder.c_str()) == ERROR_SUCCESS) RemoveStaleFiles(held);
    }
    CheckStaleFilesGone(folder, uninstallerProgram, outcome);
    for (const std::string& entry : FoldersHolding(files)) {
        std::wstring path;
        if (EntryPath(folder, entry, path) && !EntryCrossesLink(folder, entry.c_str())) {
            RemoveFolderWhenEmpty(path, outcome);
        }
    }
    RemoveFolderWhenEmpty(installFolder, outcome);
}
