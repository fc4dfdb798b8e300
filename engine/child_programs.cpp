#include "child_programs.h"

#include <windows.h>

#include <vector>
#include <cwchar>

void RunAndWait(const wchar_t* commandLine) {
    // CreateProcessW may write into its command line, so it gets a copy.
    std::vector<wchar_t> buffer(commandLine, commandLine + wcslen(commandLine) + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                        &startup, &process)) {
        return;
    }
    WaitForSingleObject(process.hProcess, kWideRunWaitMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
