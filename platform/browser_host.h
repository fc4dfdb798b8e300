#pragma once
// A host window for the system web browser control: a child window of the
// window class "AtlAxWin90" that creates the control (CLSID_WebBrowser) when it
// is created, activates it in place over its whole client area and starts it
// on the address in its window name. The host is the control's client site;
// it keeps the control sized to the window, answers WM_FORWARDMSG with the
// control's own accelerator handling, and takes the control down when the
// window is destroyed.

#include <windows.h>

#include <exdisp.h>

// WM_FORWARDMSG: lParam is a MSG*; the answer is 1 when the control took the message.
constexpr UINT kForwardMessage = 0x037F;

// Sends WM_FORWARDMSG with the message to a child window of this thread. A
// host follows the pointer only when it came this way, so a WM_FORWARDMSG
// posted or sent by another program with a pointer of its own is ignored.
LRESULT ForwardMessageTo(HWND window, MSG* message);

inline constexpr wchar_t kBrowserHostClass[] = L"AtlAxWin90";

// Registers the window class once per process; true when it is registered.
bool RegisterBrowserHostClass();

// The control of a host window (nullptr when the control could not be
// created). The host keeps its own reference: the caller must not release it.
IUnknown* BrowserHostControlTemp(HWND host);

// The control's IWebBrowser2, with a reference of the caller's own; nullptr when there is none.
IWebBrowser2* BrowserHostWebBrowser(HWND host);
