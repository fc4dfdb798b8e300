#pragma once
// The payload step of the install: every payload file written under a
// temporary name in its held folder while the pause after the stale files
// runs, then renamed over its name in one pass, so that an install cut off
// before that pass leaves the earlier payload whole. A name another program
// holds for a moment is tried again; one still held keeps its old file and
// gets the new one at the next restart.

#include <memory>
#include <string>
#include <vector>

#include "engine/install_folder.h"
#include "platform/held_folder.h"

class StagedPayload {
public:
    // folder is the install folder in its working form ("/" separators and a
    // trailing "/"), as the log lines name the files.
    StagedPayload(const HeldFolder& installFolder, const char* folder);
    StagedPayload(const StagedPayload&) = delete;
    StagedPayload& operator=(const StagedPayload&) = delete;
    ~StagedPayload();  // what is still staged is removed

    // Stages every payload file in its folder (made when missing), after
    // removing the temporary files a cut-off install left in each folder.
    // False when any file could not be made or written whole, or a folder
    // could not be made because the volume is full: each has its log line,
    // and nothing is left staged. A folder that cannot be made or opened for
    // another reason has its line too, and its files are not staged.
    bool StageAll();

    // Renames every staged file over its name (see the class comment).
    void RenameAll();

    // The older order, for a volume without room for both payloads: each file
    // staged and renamed over its name in turn. False as for StageAll; the
    // files renamed before stay renamed.
    bool WriteEachInTurn();

    // The files left to replace held names at the next restart, below the
    // install folder ("/" separated).
    const std::vector<std::wstring>& FilesLeftForRestart() const { return leftForRestart; }

private:
    struct Entry;
    static std::unique_ptr<Entry> EntryOf(int i);
    bool StageEntry(Entry& entry);
    bool Rename(Entry& entry);  // false when refused because the name is in use
    void RetryHeldNames(std::vector<Entry*>& held);
    void KeepName(Entry& entry, DWORD error, bool atRestart);

    const HeldFolder& installFolder;
    std::string folder;
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<std::wstring> cleanedFolders;
    std::vector<std::wstring> leftForRestart;
};
