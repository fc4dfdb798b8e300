#pragma once
// Closing a running client before the uninstall, the way the welcome page
// does: the close request to its marked main window and to the marked second
// window below it. Unlike the installer, the uninstaller waits for the client
// to exit, since it is about to delete the client's files.

#include <windows.h>

// True when no client runs, or when every running copy exited within waitMs
// of its close request; false when one is still running.
bool CloseRunningClient(DWORD waitMs);
