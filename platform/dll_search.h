#pragma once
// A DLL planted next to a program of ours (a downloaded installer, an
// uninstaller among the client's libraries) must never load.

// Before anything else loads a DLL: only the system folder is searched from
// here on (on systems without that choice, at least not the current folder).
void RestrictDllSearchToSystemFolder();
