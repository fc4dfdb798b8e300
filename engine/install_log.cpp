#include "install_log.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/code_page.h"

std::wstring InstallLogPathIn(UINT(WINAPI* windowsFolder)(LPWSTR, UINT)) {
    wchar_t folder[MAX_PATH];
    const UINT length = windowsFolder(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    return std::wstring(folder, length) + L"\\install.log";
}

const wchar_t* InstallLogPath() {
    // The shared folder also for a program started in a user's terminal
    // session, where a program not marked as aware of those gets a private one.
    static const std::wstring path = InstallLogPathIn(GetSystemWindowsDirectoryW);
    return path.c_str();
}

void AppendLogText(const char* text) {
    if (!*InstallLogPath()) return;
    // Opened with no sharing restriction and closed at once, so that a later
    // crash loses nothing already written and other writers are not locked out.
    HANDLE log = CreateFileW(InstallLogPath(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(log, text, static_cast<DWORD>(strlen(text)), &written, nullptr);  // a lost line is not reported
    CloseHandle(log);
}

void AppendLogLine(const wchar_t* text, int number) {
    std::string line = WideToNarrowLossy(text);
    line += "   ";
    line += std::to_string(number);
    line += "\r\n";
    AppendLogText(line.c_str());
}

namespace {

// Written by the install worker alone, which runs once a process.
std::vector<std::pair<std::wstring, int>>& LastingLines() {
    static std::vector<std::pair<std::wstring, int>> lines;
    return lines;
}

}  // namespace

void AppendLastingLogLine(const wchar_t* text, int number) {
    AppendLogLine(text, number);
    LastingLines().emplace_back(text, number);
}

void AppendLastingLogLines() {
    for (const auto& line : LastingLines()) AppendLogLine(line.first.c_str(), line.second);
}
