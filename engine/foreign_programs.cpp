#include "engine/foreign_programs.h"

#include <string>
#include <vector>

#include "engine/install_log.h"
#include "engine/program_checksums.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

namespace {

// Every Windows program image, EXE or DLL, starts with the DOS header's "MZ";
// the loader maps nothing else, whatever the name.
bool StartsAsProgram(const HeldFolder& folder, const wchar_t* name) {
    unsigned char head[2] = {};
    DWORD read = 0;
    return folder.ReadFileStart(name, head, sizeof head, read) == ERROR_SUCCESS && read == 2 && head[0] == 'M' &&
           head[1] == 'Z';
}

bool IsPayloadEntry(const std::wstring& relative) {
    std::vector<char> narrow(kPathSize);
    if (!WideToNarrowExact(relative.c_str(), narrow.data(), kPathSize)) return false;
    const auto& payload = installManifest.payloadFiles;
    for (int i = 0; i < payload.count; ++i) {
        if (SameEntryName(payload.entries[i], narrow.data())) return true;
    }
    return false;
}

bool IsKept(const std::vector<std::wstring>& keep, const std::wstring& relative) {
    for (const std::wstring& kept : keep) {
        if (lstrcmpiW(kept.c_str(), relative.c_str()) == 0) return true;
    }
    return false;
}

void Remove(const HeldFolder& folder, const wchar_t* name, const std::wstring& shownPath) {
    const DWORD error = folder.Delete(name);
    AppendLastingLogLine((L"removed a program the install did not write " + shownPath).c_str(), static_cast<int>(error));
}

// relative: the folder's path below the install folder, "/" separated, ending in "/" (empty at the top).
void RemoveBelow(const HeldFolder& folder, const std::wstring& relative, const std::wstring& shownFolder,
                 const std::vector<std::wstring>& keep) {
    struct Entry {
        std::wstring name;
        EntryKind kind;
    };
    // The names first, then the removals: the listing is not changed under its own feet.
    std::vector<Entry> entries;
    folder.ForEachEntry([&entries](const wchar_t* name, EntryKind kind) { entries.push_back({name, kind}); });
    for (const Entry& entry : entries) {
        const std::wstring shown = shownFolder + L"\\" + entry.name;
        switch (entry.kind) {
            case EntryKind::Link:
                Remove(folder, entry.name.c_str(), shown);  // the loader would follow it
                break;
            case EntryKind::File:
                if (!IsPayloadEntry(relative + entry.name) && !IsKept(keep, relative + entry.name) &&
                    StartsAsProgram(folder, entry.name.c_str())) {
                    Remove(folder, entry.name.c_str(), shown);
                }
                break;
            case EntryKind::Folder: {
                HeldFolder child;
                if (folder.OpenChild(entry.name.c_str(), false, child) == ERROR_SUCCESS) {
                    RemoveBelow(child, relative + entry.name + L"/", shown, keep);
                }
                break;
            }
            case EntryKind::Missing:
                break;
        }
    }
}

}  // namespace

void RemoveForeignPrograms(const HeldFolder& installFolder, const wchar_t* nativeFolder, bool folderWasInstallers,
                           const std::vector<std::wstring>& keep) {
    if (folderWasInstallers) return;
    std::wstring shown = nativeFolder;
    while (!shown.empty() && (shown.back() == L'\\' || shown.back() == L'/')) shown.pop_back();
    RemoveBelow(installFolder, L"", shown, keep);
}
