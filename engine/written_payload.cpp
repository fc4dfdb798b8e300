#include "engine/written_payload.h"

#include <mutex>
#include <string>
#include <vector>

#include "engine/install_log.h"

namespace {

struct WrittenFile {
    std::string entry;
    FileIdentity identity;
};

// Filled by the install worker; read by whichever thread starts a program or
// loads the library later (the client is started after the worker has ended).
std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

std::vector<WrittenFile>& Table() {
    static std::vector<WrittenFile> table;
    return table;
}

// Entries compare as Windows names do for the table's ASCII names: letter case
// aside, and "/" the same as "\".
char Folded(char c) {
    if (c == '\\') return '/';
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameEntry(const std::string& recorded, const char* entry) {
    size_t k = 0;
    for (; k < recorded.size() && entry[k]; ++k) {
        if (Folded(recorded[k]) != Folded(entry[k])) return false;
    }
    return k == recorded.size() && entry[k] == '\0';
}

FileIdentity WrittenIdentity(const char* entry) {
    std::lock_guard<std::mutex> hold(TableLock());
    for (const WrittenFile& file : Table()) {
        if (SameEntry(file.entry, entry)) return file.identity;
    }
    return {};
}

}  // namespace

void RememberWrittenPayload(const char* entry, const FileIdentity& identity) {
    std::lock_guard<std::mutex> hold(TableLock());
    for (WrittenFile& file : Table()) {
        if (SameEntry(file.entry, entry)) {
            file.identity = identity;  // written again: the newer file counts
            return;
        }
    }
    Table().push_back({entry, identity});
}

HANDLE HoldWrittenPayload(const char* entry, const wchar_t* path) {
    // Not following a link at the name: a link is never the file that was written.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    DWORD error = ERROR_ACCESS_DENIED;
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
    } else {
        const FileIdentity written = WrittenIdentity(entry);
        if (written.Known() && IdentityOf(file) == written) return file;
        CloseHandle(file);
    }
    AppendLogLine((L"not the written file " + std::wstring(path)).c_str(), static_cast<int>(error));
    return INVALID_HANDLE_VALUE;
}

bool PayloadWasWritten(const char* entry) { return WrittenIdentity(entry).Known(); }

void ForgetWrittenPayload() {
    std::lock_guard<std::mutex> hold(TableLock());
    Table().clear();
}
