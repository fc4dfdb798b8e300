#pragma once
// The programs of the uninstall commands ("VersionCollect.exe",
// "uninstallLsp.exe", the icon-animation programs): the install records which
// bytes it wrote at their names, in its uninstall entry, where only
// administrators can write (program_checksums.h); the uninstaller, which runs
// them as administrator, starts one only when the file at the name is still
// those bytes, held so that it cannot change before it has started.

#include <windows.h>

#include "platform/owned_handle.h"

// Writes the record into the uninstall entry (HKLM, 32-bit view): each program
// of the uninstall commands that this install wrote, with the build table's
// CRC-32 of its bytes. A program it did not write (a file at the name it could
// not replace) is left out, and so is everything when it wrote none: an
// earlier install's record never vouches for today's files.
void RecordUninstallPrograms();

// Opens path (not following a link) for reading and running, sharing reading
// only, reads it whole through that handle and returns the handle when its
// CRC-32 is the one the record gives entry (a payload name); else no handle,
// and the install log gets "not the written file <path>" with the code.
// Keep the handle until the program has started.
OwnedHandle HoldRecordedProgram(const char* entry, const wchar_t* path);
