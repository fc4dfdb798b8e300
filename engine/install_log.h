#pragma once
// The install log "C:\Windows\install.log": code page 936 lines ending in CR LF.

// Appends one line: the text, three spaces, the number in signed decimal.
// A log that cannot be opened loses the line silently.
void AppendLogLine(const wchar_t* text, int number);

// Appends raw code page 936 text (line ends included) to the log.
void AppendLogText(const char* text);

extern const wchar_t kInstallLogPath[];
