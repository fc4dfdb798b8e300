#include "engine/staged_payload.h"

#include <windows.h>
#include <strsafe.h>

#include <algorithm>
#include <cwchar>

#include "engine/install_log.h"
#include "engine/written_payload.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

namespace {

// All the waiting the rename pass does for names in use, for the whole
// payload: a scanner or an ending client lets go within it.
constexpr ULONGLONG kHeldNamesWaitMs = 2000;
constexpr DWORD kFirstRetryWaitMs = 50;

// A rename refused because another program has the name open or mapped.
// The folder-error line: the folder as the worker names it, the first length
// characters of the entry, and the system's code.
void AppendEntryLine(const char* folder, const wchar_t* entry, size_t length, DWORD error) {
    wchar_t shown[2 * kPathSize];
    if (NarrowToWide(folder, shown, kPathSize)) {
        StringCchCatNW(shown, ARRAYSIZE(shown), entry, length);
        AppendLogLine(shown, static_cast<int>(error));
    }
}

bool IsNameInUse(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_USER_MAPPED_FILE;
}

}  // namespace

struct StagedPayload::Entry {
    int index = 0;
    std::wstring text;  // the payload table's entry
    EntryPlace place;
    StagedFile staged;
    DWORD renameError = ERROR_SUCCESS;
};

StagedPayload::StagedPayload(const HeldFolder& installFolder, const char* folder)
    : installFolder(installFolder), folder(folder) {}

StagedPayload::~StagedPayload() {
    for (const auto& entry : entries) {
        if (entry->place.folder) entry->place.folder->Discard(entry->staged);
    }
}

bool StagedPayload::StageEntry(Entry& entry) {
    size_t failedLength = 0;
    DWORD error = FindEntryPlace(installFolder, entry.text, true, entry.place, &failedLength);
    if (error != ERROR_SUCCESS) {
        // A folder that cannot be made or opened (a file at its name, say): the
        // install goes on without the files below it, unless the volume is full.
        AppendEntryLine(folder.c_str(), entry.text.c_str(), failedLength, error);
        return error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL;
    }
    // A cut-off install's temporary files go from each folder the payload uses, once.
    const std::wstring below = entry.text.substr(0, entry.text.size() - entry.place.name.size());
    if (std::find(cleanedFolders.begin(), cleanedFolders.end(), below) == cleanedFolders.end()) {
        entry.place.folder->RemoveOwnTemporaryFiles();
        cleanedFolders.push_back(below);
    }
    error = StageResourceInto(*entry.place.folder, kPayloadResourceBase + entry.index, L"IKV", entry.staged);
    if (error == ERROR_SUCCESS) return true;
    AppendEntryLine(folder.c_str(), entry.text.c_str(), entry.text.size(), error);
    return false;
}

// Payload entry i with its name as the worker names it; none when the name does not convert.
std::unique_ptr<StagedPayload::Entry> StagedPayload::EntryOf(int i) {
    wchar_t text[kPathSize];
    if (!NarrowToWide(installManifest.payloadFiles.entries[i], text, kPathSize)) return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->index = i;
    entry->text = text;
    return entry;
}

bool StagedPayload::StageAll() {
    bool allStaged = true;
    const auto& list = installManifest.payloadFiles;
    // Every file is tried even after one failed, so that the log names each that failed.
    for (int i = 0; i < list.count; ++i) {
        auto entry = EntryOf(i);
        if (!entry) continue;
        if (!StageEntry(*entry)) allStaged = false;
        entries.push_back(std::move(entry));
    }
    if (!allStaged) {
        for (const auto& entry : entries) {
            if (entry->place.folder) entry->place.folder->Discard(entry->staged);
        }
    }
    return allStaged;
}

bool StagedPayload::Rename(Entry& entry) {
    if (!entry.staged.Staged()) return true;  // nothing staged: its folder was refused
    FileIdentity written;
    const DWORD error = entry.place.folder->Commit(entry.staged, entry.place.name.c_str(), &written);
    if (error == ERROR_SUCCESS) {
        RememberWrittenPayload(installManifest.payloadFiles.entries[entry.index], written);
        return true;
    }
    entry.renameError = error;
    if (IsNameInUse(error)) return false;
    KeepName(entry, error, false);  // a folder at the name, say: nothing to wait for
    return true;
}

void StagedPayload::KeepName(Entry& entry, DWORD error, bool atRestart) {
    // Never recorded as written: nothing runs or loads the file left at the name.
    const std::wstring temporary = entry.staged.TemporaryName();
    if (atRestart && entry.place.folder->CommitAtRestart(entry.staged, entry.place.name.c_str()) == ERROR_SUCCESS) {
        leftForRestart.push_back(entry.text.substr(0, entry.text.size() - entry.place.name.size()) + temporary);
    } else {
        entry.place.folder->Discard(entry.staged);
    }
    wchar_t shown[kPathSize];
    if (!NarrowToWide(folder.c_str(), shown, kPathSize)) return;
    const std::wstring line = shown + entry.text;
    AppendLastingLogLine(line.c_str(), static_cast<int>(error));
}

void StagedPayload::RetryHeldNames(std::vector<Entry*>& held) {
    const ULONGLONG giveUpAt = GetTickCount64() + kHeldNamesWaitMs;
    DWORD wait = kFirstRetryWaitMs;
    while (!held.empty()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= giveUpAt) break;
        Sleep(static_cast<DWORD>(std::min<ULONGLONG>(wait, giveUpAt - now)));
        wait *= 2;
        held.erase(std::remove_if(held.begin(), held.end(), [this](Entry* entry) { return Rename(*entry); }),
                   held.end());
    }
    for (Entry* entry : held) KeepName(*entry, entry->renameError, true);
    held.clear();
}

void StagedPayload::RenameAll() {
    std::vector<Entry*> held;
    for (const auto& entry : entries) {
        if (!Rename(*entry)) held.push_back(entry.get());
    }
    RetryHeldNames(held);
}

bool StagedPayload::WriteEachInTurn() {
    bool allWritten = true;
    std::vector<Entry*> held;
    const auto& list = installManifest.payloadFiles;
    for (int i = 0; i < list.count; ++i) {
        auto entry = EntryOf(i);
        if (!entry) continue;
        if (!StageEntry(*entry)) {
            allWritten = false;
        } else if (entry->staged.Staged() && !Rename(*entry)) {
            held.push_back(entry.get());
        }
        entries.push_back(std::move(entry));
    }
    RetryHeldNames(held);
    return allWritten;
}

