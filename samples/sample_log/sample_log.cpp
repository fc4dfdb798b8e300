#include "sample_log.h"

#include <strsafe.h>

void AppendSampleLogLine(const wchar_t* text) {
    wchar_t logPath[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"KELVOR_SAMPLE_LOG", logPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;

    static wchar_t line[40000];
    StringCchCopyW(line, 39000, text);  // cut to 38999 characters
    StringCchCatW(line, ARRAYSIZE(line), L"\n");
    static char utf8[120000];
    const int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8, sizeof utf8, nullptr, nullptr);
    if (size <= 1) return;

    HANDLE log = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(log, utf8, static_cast<DWORD>(size - 1), &written, nullptr);
    CloseHandle(log);
}

const wchar_t* OwnFileName(wchar_t* path, DWORD size, HMODULE module) {
    const DWORD length = GetModuleFileNameW(module, path, size);
    if (length == 0 || length >= size) path[0] = L'\0';
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p) {
        if (*p == L'\\' || *p == L'/') name = p + 1;
    }
    return name;
}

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

DWORD EnvironmentNumber(const wchar_t* name, DWORD fallback) {
    wchar_t text[16];
    const DWORD length = GetEnvironmentVariableW(name, text, 16);
    if (length == 0 || length >= 16) return fallback;
    DWORD value = 0;
    for (const wchar_t* p = text; *p >= L'0' && *p <= L'9'; ++p) value = value * 10 + (*p - L'0');
    return value;
}

void HangWhenAsked() {
    const DWORD hang = EnvironmentNumber(L"KELVOR_SAMPLE_HANG_MS", 0);
    if (hang) Sleep(hang);
}
