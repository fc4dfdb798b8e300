// A sample payload program that does nothing but follow the sample-log
// contract (see sample_log/sample_log.h): it logs its file name and arguments,
// hangs when asked to, and exits. Plain Win32 only, so that it stays small.

#include <windows.h>
#include <strsafe.h>

#include "sample_log/sample_log.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    static wchar_t line[34000];
    wchar_t path[MAX_PATH];
    StringCchCopyW(line, 1000, OwnFileName(path, MAX_PATH));  // cut to 999 characters
    StringCchCatW(line, ARRAYSIZE(line), L" ");
    StringCchCatNW(line, ARRAYSIZE(line), ArgumentText(), 32767);
    AppendSampleLogLine(line);
    HangWhenAsked();
    return 0;
}
