#include "uninstaller/removal_outcome.h"

#include "engine/install_log.h"

void RemovalOutcome::Fail(const std::wstring& item, DWORD error) {
    AppendLogLine((L"uninstall left " + item).c_str(), static_cast<int>(error));
    complete = false;
}

bool IsAlreadyGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }
