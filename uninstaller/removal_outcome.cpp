#include "uninstaller/removal_outcome.h"

#include "engine/install_log.h"

void RemovalOutcome::Fail(const std::wstring& item, DWORD error) {
    AppendLogLine((L"uninstall left " + item).c_str(), static_cast<int>(error));
    complete = false;
}

bool IsAlreadyGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

void DeleteFileReported(const std::wstring& path, RemovalOutcome& outcome) {
    if (!DeleteFileW(path.c_str())) {
        const DWORD error = GetLastError();
        if (!IsAlreadyGone(error)) outcome.Fail(path, error);
        return;
    }
    // A delete can be accepted and still leave the file (a file system that
    // refuses it only when the last handle closes): only its absence counts.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) outcome.Fail(path, ERROR_ACCESS_DENIED);
}
