#pragma once
// The payload files this install wrote, so that the programs and the library
// it later starts or loads from the install folder ("VersionCollect.exe",
// "ZIDuver.exe", "ZIDuver64.exe", "js.dll", the client) are known to be those
// bytes and not a file planted at the name that the install could not replace.

#include <windows.h>

#include "platform/held_folder.h"

// Records that the payload entry (its path below the install folder, "/"
// separators, as the payload table names it) was written as the file identity.
void RememberWrittenPayload(const char* entry, const FileIdentity& identity);

// Opens path for reading and running, sharing reading only, so that nobody can
// write, rename or delete the file while the handle is held; returns that
// handle when it names the file this install wrote under entry (compared
// without regard to ASCII case), else INVALID_HANDLE_VALUE, and a log line
// names the path. Keep the handle until the program has started or the
// library is loaded.
HANDLE HoldWrittenPayload(const char* entry, const wchar_t* path);

// True when this install wrote the payload entry (the file at its name may
// have changed since; HoldWrittenPayload tells that).
bool PayloadWasWritten(const char* entry);

// Forgets every recorded file (tests).
void ForgetWrittenPayload();
