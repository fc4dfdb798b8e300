#include "uninstaller/file_removal.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "engine/install_folder.h"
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

// Where entry lies below the held folder; false when a folder on the way is
// missing or a link (nothing is removed through a link).
bool FindPlace(const HeldFolder& root, const std::string& entry, EntryPlace& place) {
    wchar_t wide[kPathSize];
    return NarrowToWide(entry.c_str(), wide, kPathSize) && FindEntryPlace(root, wide, false, place) == ERROR_SUCCESS &&
           !place.name.empty();
}

void DeleteReported(const EntryPlace& place, const std::wstring& path, RemovalOutcome& outcome) {
    const DWORD error = place.folder->Delete(place.name.c_str());
    if (error != ERROR_SUCCESS && !IsAlreadyGone(error)) outcome.Fail(path, error);
}

// A folder that still holds something (the user's) stays, and that is no
// failure; nor is a file of the user's at a payload folder's name (the install
// made no folder there).
void ReportUnlessEmptied(DWORD error, const std::wstring& path, RemovalOutcome& outcome) {
    if (error != ERROR_SUCCESS && !IsAlreadyGone(error) && error != ERROR_DIR_NOT_EMPTY && error != ERROR_DIRECTORY) {
        outcome.Fail(path, error);
    }
}

// The stale-file list is removed as the install removes it; a file or folder
// of it that is still there afterwards is reported (the uninstaller aside:
// the list names it too). A folder at a file entry's name, or a file at a
// folder entry's, is not the entry's and stays unreported; so does a file
// whose deletion was accepted and waits for another program to close it.
void CheckStaleFilesGone(const HeldFolder& root, const char* folder, const std::wstring& uninstallerProgram,
                         const std::vector<DWORD>& results, RemovalOutcome& outcome) {
    const auto& list = installManifest.staleFiles;
    for (int i = 0; i < list.count; ++i) {
        std::string entry = list.entries[i][0] == '/' ? list.entries[i] + 1 : list.entries[i];
        const bool folderEntry = !entry.empty() && entry.back() == '/';
        if (folderEntry) entry.pop_back();
        std::wstring path;
        EntryPlace place;
        if (!EntryPath(folder, entry, path) || !FindPlace(root, entry, place)) continue;
        const EntryKind kind = place.folder->Look(place.name.c_str());
        const bool acceptedFile = !folderEntry && results[i] == ERROR_SUCCESS;
        if (kind != (folderEntry ? EntryKind::Folder : EntryKind::File) || acceptedFile ||
            SamePath(path, uninstallerProgram)) {
            continue;
        }
        outcome.Fail(path, ERROR_DIR_NOT_EMPTY);
    }
}

// The temporary files a cut-off install left in the folder entry (the root for an empty one).
void RemoveTemporaryFilesIn(const HeldFolder& root, const std::string& entry) {
    if (entry.empty()) {
        root.RemoveOwnTemporaryFiles();
        return;
    }
    EntryPlace place;
    HeldFolder folder;
    if (FindPlace(root, entry, place) && place.folder->OpenChild(place.name.c_str(), false, folder) == ERROR_SUCCESS) {
        folder.RemoveOwnTemporaryFiles();
    }
}

const wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingRenames[] = L"PendingFileRenameOperations";

// An install that could not replace a held file left its new file to replace
// it at the next restart: after the uninstall that would put a file back into
// the removed folder. Those pairs go; every other pending operation stays.
void DropPendingReplacementsInto(const std::wstring& installFolder) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        return;
    }
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, kPendingRenames, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ && size >= sizeof(wchar_t)) {
        std::u16string operations(size / sizeof(wchar_t), u'\0');
        if (RegQueryValueExW(key, kPendingRenames, nullptr, &type, reinterpret_cast<BYTE*>(&operations[0]), &size) ==
            ERROR_SUCCESS) {
            operations.resize(size / sizeof(wchar_t));
            const std::u16string kept =
                WithoutReplacementsInto(operations, std::u16string(installFolder.begin(), installFolder.end()));
            if (kept.size() <= 1) {
                RegDeleteValueW(key, kPendingRenames);
            } else if (kept != operations) {
                RegSetValueExW(key, kPendingRenames, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()),
                               static_cast<DWORD>(kept.size() * sizeof(char16_t)));
            }
        }
    }
    RegCloseKey(key);
}

}  // namespace

void RemoveInstalledFiles(const std::wstring& installFolder, const std::wstring& uninstallerProgram, RemovalOutcome& outcome) {
    char folder[kPathSize];
    if (!WorkingFolder(installFolder, folder)) {
        outcome.Fail(installFolder, ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    // Everything below the folder is removed relative to held folders, never through a link.
    HeldFolder root;
    const DWORD opened = root.Open(installFolder.c_str());
    if (opened != ERROR_SUCCESS) {
        outcome.Fail(installFolder, opened);
        return;
    }
    const std::vector<std::string> files = InstalledFiles(installManifest);
    for (const std::string& entry : files) {
        std::wstring path;
        EntryPlace place;
        if (!EntryPath(folder, entry, path) || !FindPlace(root, entry, place)) continue;
        if (!SamePath(path, uninstallerProgram)) DeleteReported(place, path, outcome);
    }
    std::vector<DWORD> staleResults;
    RemoveStaleFiles(root, &staleResults);
    CheckStaleFilesGone(root, folder, uninstallerProgram, staleResults, outcome);
    DropPendingReplacementsInto(installFolder);
    RemoveTemporaryFilesIn(root, std::string());
    for (const std::string& entry : FoldersHolding(files)) RemoveTemporaryFilesIn(root, entry);
    for (const std::string& entry : FoldersHolding(files)) {
        std::wstring path;
        EntryPlace place;
        if (EntryPath(folder, entry, path) && FindPlace(root, entry, place)) {
            ReportUnlessEmptied(place.folder->RemoveEmptyFolder(place.name.c_str()), path, outcome);
        }
    }
    // The folder itself by its path, once let go; a link put in its place meanwhile goes as a link.
    root.Close();
    ReportUnlessEmptied(RemoveDirectoryW(installFolder.c_str()) ? ERROR_SUCCESS : GetLastError(), installFolder,
                        outcome);
}
