// A sample payload program. It does nothing but tell the tests that it ran:
// when KELVOR_SAMPLE_LOG names a file, it appends one line to it,
// "<its own file name> <its arguments>" (UTF-8, the arguments exactly as they
// stand on its command line), and exits. Plain Win32 only, so that it stays small.

#include <windows.h>

namespace {

const wchar_t* OwnFileName(wchar_t* path, DWORD size) {
    const DWORD length = GetModuleFileNameW(nullptr, path, size);
    const wchar_t* name = path;
    for (DWORD k = 0; k < length; ++k) {
        if (path[k] == L'\\' || path[k] == L'/') name = path + k + 1;
    }
    return name;
}

// The command line after the program's own path, as the caller wrote it.
const wchar_t* ArgumentText() {
    const wchar_t* p = GetCommandLineW();
    bool quoted = false;
    for (; *p; ++p) {
        if (*p == L'"') quoted = !quoted;
        else if (!quoted && (*p == L' ' || *p == L'\t')) break;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t logPath[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"KELVOR_SAMPLE_LOG", logPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0;

    static wchar_t line[40000];
    wchar_t path[MAX_PATH];
    lstrcpynW(line, OwnFileName(path, MAX_PATH), 1000);
    lstrcatW(line, L" ");
    lstrcpynW(line + lstrlenW(line), ArgumentText(), 32768);
    lstrcatW(line, L"\n");
    static char utf8[120000];
    const int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8, sizeof utf8, nullptr, nullptr);
    if (size <= 1) return 1;

    HANDLE log = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(log, utf8, static_cast<DWORD>(size - 1), &written, nullptr);  // one call: lines never interleave
    CloseHandle(log);
    return 0;
}
