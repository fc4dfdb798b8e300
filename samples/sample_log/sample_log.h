#pragma once
// The contract every sample payload program follows, so that tests can see
// what the installer ran or loaded:
// - KELVOR_SAMPLE_LOG names a file: the program appends one line to it,
//   "<its own file name> <its arguments>" (UTF-8), in one write call so that
//   lines of programs running at once never interleave.
// - KELVOR_SAMPLE_HANG_MS holds a number: after its line the program sleeps
//   that many milliseconds before it goes on, standing for a program that hangs.

#include <windows.h>

// Appends "<text>\n" to the sample log, when there is one.
void AppendSampleLogLine(const wchar_t* text);

// The file name of the running program (or of module, when given).
const wchar_t* OwnFileName(wchar_t* path, DWORD size, HMODULE module = nullptr);

// The command line after the program's own path, as the caller wrote it.
const wchar_t* ArgumentText();

// A number from the environment, or fallback when the variable is not set.
DWORD EnvironmentNumber(const wchar_t* name, DWORD fallback);

// Sleeps for KELVOR_SAMPLE_HANG_MS when it is set.
void HangWhenAsked();
