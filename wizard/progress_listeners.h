#pragma once
// The progress listener set: windows of other programs that asked, through the
// welcome page, to hear how the install goes. It is changed on the UI thread
// and read from the UI thread or the custom page's thread, so every access is
// serialised.

#include <windows.h>

// MSG_INSTALL_PROGRESS, posted to every listener: wParam 0 to 100 is the
// percentage the progress page shows, -100 says the install was abandoned.
constexpr UINT MSG_INSTALL_PROGRESS = 11226;

// Adds a window once; a handle that is not a window, or already a member, is
// ignored.
void AddProgressListener(HWND window);

// Removes a member; any other handle changes nothing.
void RemoveProgressListener(HWND window);

// Posts MSG_INSTALL_PROGRESS (wParam value, lParam 0) to every member. Members
// are not checked again: posting to a window that has since gone simply fails.
void NotifyProgressListeners(int value);
