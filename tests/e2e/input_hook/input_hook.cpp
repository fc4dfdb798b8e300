// A message hook that wizard_peer sets on the thread of an installer page, so
// that a test can tell whether a click or a key reached the page at all: each
// mouse-button and key message the thread takes from its queue is passed on
// to the peer's window "KelvorInputWatch" as WM_APP, wParam the message,
// lParam MAKELONG(target, value). target is the control id of the window the
// message is for, or 0xFFFF for a top-level window (the page itself, whose
// click notifications carry the control id in lParam); value is the key code
// of a key message and the low word of lParam of a mouse message.
#include <windows.h>

namespace {

bool Watched(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_KEYDOWN || message == WM_KEYUP;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK GetMessageHook(int code, WPARAM removal, LPARAM lParam) {
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    // Only messages taken from the queue: a look with PM_NOREMOVE comes again.
    if (code == HC_ACTION && removal == PM_REMOVE && message && Watched(message->message)) {
        if (HWND watcher = FindWindowW(L"KelvorInputWatch", nullptr)) {
            const bool child = (GetWindowLongPtrW(message->hwnd, GWL_STYLE) & WS_CHILD) != 0;
            const WORD target = child ? static_cast<WORD>(GetDlgCtrlID(message->hwnd)) : 0xFFFF;
            const bool key = message->message == WM_KEYDOWN || message->message == WM_KEYUP;
            const WORD value = static_cast<WORD>(key ? message->wParam : message->lParam);
            PostMessageW(watcher, WM_APP, message->message, MAKELONG(target, value));
        }
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}
