#include "engine/stale_files.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "engine/install_folder.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

void RemoveStaleFiles(const HeldFolder& installFolder) {
    // A folder about to go must not be the process's current directory.
    SetCurrentDirectoryW(L"C:");
    const auto& list = installManifest.staleFiles;
    for (int i = 0; i < list.count; ++i) {
        const char* entry = list.entries[i];
        if (entry[0] == '/') ++entry;
        wchar_t wideEntry[kPathSize];
        if (!NarrowToWide(entry, wideEntry, kPathSize)) continue;
        std::wstring own = wideEntry;
        if (!own.empty() && own.back() == L'/') own.pop_back();  // the folder itself, so that a link is seen as one
        // Only the folders above the entry may not be links: an entry that is
        // itself a link is removed as a link, its target left alone.
        EntryPlace place;
        if (FindEntryPlace(installFolder, own, false, place) != ERROR_SUCCESS || place.name.empty()) continue;
        place.folder->Delete(place.name.c_str());  // a missing entry is no failure worth noting
    }
}
