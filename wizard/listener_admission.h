#pragma once
// Which progress listeners the welcome page takes. The page runs elevated, and
// the system drops a message posted to it by a program of a lower integrity
// level (a launcher or downloader started by the user) unless the page lets
// that message number through. Only MSG_ADD_LISTENER and MSG_REMOVE_LISTENER
// are let through; the verification page's messages, clicks and every other
// message stay filtered. A window handle that arrives is taken only when the
// window is of this process's session and on this thread's desktop: notices
// go nowhere else.

#include <windows.h>

// The calls the page makes, replaced by tests (the system of the test run
// keeps no integrity levels and has one session).
struct ListenerAdmissionCalls {
    // ChangeWindowMessageFilterEx (user32, Windows 7 and later).
    BOOL(WINAPI* changeMessageFilter)(HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT status);
    // The session of the window's process, or of this process when window is
    // null; false when it cannot be read.
    bool (*sessionOf)(HWND window, DWORD& session);
    // Whether the window is on the calling thread's desktop.
    bool (*onThisDesktop)(HWND window);
};
extern ListenerAdmissionCalls listenerAdmissionCalls;

// Lets the two listener messages through the page's message filter, one
// number at a time.
void LetListenerMessagesThrough(HWND page);

// True when window is a window of this session on this thread's desktop; a
// window whose session cannot be read is not taken.
bool IsListenerOfThisDesktop(HWND window);
