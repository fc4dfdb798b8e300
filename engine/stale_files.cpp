#include "engine/stale_files.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "engine/install_folder.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

void RemoveStaleFiles(const HeldFolder& installFolder, std::vector<DWORD>* results) {
    // A folder about to go must not be the process's current directory.
    SetCurrentDirectoryW(L"C:");
    const auto& list = installManifest.staleFiles;
    if (results) results->assign(list.count, ERROR_SUCCESS);
    for (int i = 0; i < list.count; ++i) {
        const char* entry = list.entries[i];
        if (entry[0] == '/') ++entry;
        wchar_t wideEntry[kPathSize];
        if (!NarrowToWide(entry, wideEntry, kPathSize)) continue;
        std::wstring own = wideEntry;
        // An entry ending in "/" names a folder, any other a file; whatever
        // else stands at the name is not the entry's and stays.
        const bool folderEntry = !own.empty() && own.back() == L'/';
        if (folderEntry) own.pop_back();  // the folder itself, so that a link is seen as one
        // Only the folders above the entry may not be links: an entry that is
        // itself a link is removed as a link, its target left alone.
        EntryPlace place;
        if (FindEntryPlace(installFolder, own, false, place) != ERROR_SUCCESS || place.name.empty()) continue;
        // A missing entry, or one of the other kind, is no failure worth noting.
        const DWORD error = folderEntry ? place.folder->DeleteIfFolder(place.name.c_str())
                                        : place.folder->DeleteIfFile(place.name.c_str());
        if (results) (*results)[i] = error;
    }
}
