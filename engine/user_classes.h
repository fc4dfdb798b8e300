#pragma once
// HKEY_CLASSES_ROOT merges the user's own class registrations
// (HKCU\Software\Classes, which any program of the user may write) over the
// machine's, and where both have a key the user's wins. COM at high integrity
// reads the machine's registrations only, but the shell's verb lookup goes
// through the merged view: a verb command the user registered for shortcut
// files would run as administrator when the elevated installer runs that verb.

#include <windows.h>

// Whether the user's own registrations could decide what the shell runs for
// verb on a shortcut (".lnk") file: a ".lnk" class of his own or a choice of
// program for it, or the verb under the shortcut class, "*",
// "AllFilesystemObjects" or "SystemFileAssociations\.lnk" of his own classes.
bool UserClassesNameShortcutVerb(const wchar_t* verb);
