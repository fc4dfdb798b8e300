#pragma once
// The install log "install.log" in the Windows folder: code page 936 lines
// ending in CR LF.

#include <windows.h>

#include <string>

// Appends one line: the text, three spaces, the number in signed decimal.
// A log that cannot be opened loses the line silently.
void AppendLogLine(const wchar_t* text, int number);

// AppendLogLine for a line the finished install's log must still hold (a
// file that kept its old bytes, a program removed): the uninstall-data step
// starts the log afresh, and AppendLastingLogLines then writes these again.
void AppendLastingLogLine(const wchar_t* text, int number);
void AppendLastingLogLines();

// Appends raw code page 936 text (line ends included) to the log.
void AppendLogText(const char* text);

// The log's path: the Windows folder as windowsFolder tells it (the form of
// GetSystemWindowsDirectoryW), "\install.log"; empty when the folder cannot
// be told, and then no line is written anywhere.
std::wstring InstallLogPathIn(UINT(WINAPI* windowsFolder)(LPWSTR folder, UINT size));

// The log of this machine, in its shared Windows folder (not "C:\Windows"
// taken for granted: Windows may live on another drive or folder).
const wchar_t* InstallLogPath();
