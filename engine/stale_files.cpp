#include "engine/stale_files.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "engine/file_primitives.h"
#include "engine/install_folder_rules.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

bool EntryCrossesLink(const char* folder, const char* entry) {
    char prefix[kPathSize];
    for (size_t k = 0; entry[k]; ++k) {
        if (entry[k] != '/' || k == 0) continue;
        char part[kPathSize] = {};
        memcpy(part, entry, k);
        wchar_t widePrefix[kPathSize];
        if (!JoinInstallPath(prefix, folder, part, false) || !NarrowToWide(prefix, widePrefix, kPathSize)) {
            return true;
        }
        if (IsLink(widePrefix)) return true;
    }
    return false;
}

void RemoveStaleFiles(const char* folder) {
    const auto& list = installManifest.staleFiles;
    for (int i = 0; i < list.count; ++i) {
        const char* entry = list.entries[i];
        if (entry[0] == '/') ++entry;
        char path[kPathSize];
        wchar_t widePath[kPathSize];
        if (!JoinInstallPath(path, folder, entry, false) || !NarrowToWide(path, widePath, kPathSize)) continue;
        const size_t length = wcslen(widePath);
        const bool isFolderEntry = length > 0 && widePath[length - 1] == L'/';
        // Only the folders above the entry may not be links: an entry that is
        // itself a link is removed as a link, its target left alone.
        char ownName[kPathSize] = {};
        strncpy(ownName, entry, kPathSize - 1);
        if (isFolderEntry) {
            widePath[length - 1] = L'\0';  // the folder itself, so that a link is seen as one
            ownName[strlen(ownName) - 1] = '\0';
        }
        if (EntryCrossesLink(folder, ownName)) continue;
        if (IsLink(widePath)) {
            RemoveLink(widePath);
        } else if (isFolderEntry) {
            if (GetFileAttributesW(widePath) != INVALID_FILE_ATTRIBUTES) DeleteFolderTree(widePath);
        } else {
            DeleteFileW(widePath);  // a missing file is no failure worth noting
        }
    }
}
