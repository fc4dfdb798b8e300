#pragma once
// The folders of this machine that an install must keep out of, as the system
// names them, and the check of an install folder against them.

// Whether installDir (code page 936) is a drive root, a bare drive, a share
// root, a device path, one of the system folders itself (system, Program
// Files, ProgramData, the user's profile), the Windows folder or any folder
// inside it, or the Users folder or a folder directly inside it (a profile,
// Public, Default); an administrative share of this computer ("\\localhost\C$")
// counts as the drive it shares. Judged by its text and, when it exists, by
// the folder Windows opens for it (a short name or a link seen through). A
// text without a code page 936 form is refused too.
bool IsProtectedInstallFolder(const char* installDir);
