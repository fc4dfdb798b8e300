#pragma once
// Holding off the end of the Windows session while the install changes the
// machine: every window of the framework answers WM_QUERYENDSESSION with
// FALSE while it is held, and Windows shows the reason given beside the
// program in its list of programs that keep it from signing out or shutting
// down. Once released, the session may end as usual.

#include <windows.h>

// Held for window (a top-level window of this program) with the reason shown.
void HoldSessionEnd(HWND window, const wchar_t* reason);

// Lets the session end again; the reason goes. Without a hold, nothing happens.
void ReleaseSessionEnd();

bool SessionEndHeld();
