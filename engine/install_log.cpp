#include "install_log.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/code_page.h"

const wchar_t kInstallLogPath[] = L"C:\\Windows\\install.log";

void AppendLogText(const char* text) {
    // Opened with no sharing restriction and closed at once, so that a later
    // crash loses nothing already written and other writers are not locked out.
    HANDLE log = CreateFileW(kInstallLogPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
