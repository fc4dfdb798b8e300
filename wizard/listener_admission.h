#pragma once
// Which progress listeners the welcome page takes. The page runs elevated, and
// the system drops a message posted to it by a program of a lower integrity
// level (a launcher or downloader started by the user) unless the page lets
// that message number through. Only MSG_ADD_LISTENER and MSG_REMOVE_LISTENER
// are let through; the verification page's messages, clicks and every other
// message stay filtered. A window handle that arrives is taken only when the
// window is of this process's session and of this thread's desktop: notices
// go nowhere else.

#include <windows.h>

#include <string>

// Where a window lives: the session of its process and the name of its
// thread's desktop.
struct WindowPlace {
    DWORD session = 0;
    std::wstring desktop;
};

// The calls the page makes, replaced by tests (the system of the test run
// keeps no integrity levels and has one session and one desktop).
struct ListenerAdmissionCalls {
    // ChangeWindowMessageFilterEx (user32, Windows 7 and later).
    BOOL(WINAPI* changeMessageFilter)(HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT status);
    // The place of a window, or of the calling thread when window is null;
    // false when either part cannot be read.
    bool (*placeOf)(HWND window, WindowPlace& place);
};
extern ListenerAdmissionCalls listenerAdmissionCalls;

// Lets the two listener messages through the page's message filter, one
// number at a time.
void LetListenerMessagesThrough(HWND page);

// True when window is a window of this session and this thread's desktop; a
// window whose place cannot be read is not taken.
bool IsListenerOfThisDesktop(HWND window);
