#pragma once
// The folders of this machine that an install must never be itself, as the
// system names them, and the check of an install folder against them.

// Whether installDir (code page 936) is a drive root, a bare drive, a share
// root or one of the system folders itself (Windows, system, Program Files,
// ProgramData, Users, the user's profile), by its text and, when it exists,
// by the folder Windows opens for it (a short name or a link seen through).
// A text without a code page 936 form is refused too.
bool IsProtectedInstallFolder(const char* installDir);
