#include "engine/written_payload.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/install_log.h"

namespace {

struct Written {
    std::string entry;
    FileIdentity identity;
};

std::mutex lock;
std::vector<Written> written;

// "/" and "\" alike, ASCII letters without regard to case.
bool SameEntry(const std::string& a, const char* b) {
    if (a.size() != strlen(b)) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        char x = a[k], y = b[k];
        if (x == '\\') x = '/';
        if (y == '\\') y = '/';
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

void RememberWrittenPayload(const char* entry, const FileIdentity& identity) {
    std::lock_guard<std::mutex> hold(lock);
    for (Written& known : written) {
        if (SameEntry(known.entry, entry)) {
            known.identity = identity;
            return;
        }
    }
    written.push_back({entry, identity});
}

HANDLE HoldWrittenPayload(const char* entry, const wchar_t* path) {
    FileIdentity expected;
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const Written& known : written) {
            if (SameEntry(known.entry, entry)) expected = known.identity;
        }
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE && expected.Known() && IdentityOf(file) == expected) return file;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    AppendLogLine(path, ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}

void ForgetWrittenPayload() {
    std::lock_guard<std::mutex> hold(lock);
    written.clear();
}
