#include "wizard/listener_admission.h"

#include <initializer_list>

#include "wizard/page_messages.h"

namespace {

bool SystemSessionOf(HWND window, DWORD& session) {
    DWORD process = GetCurrentProcessId();
    if (window && !GetWindowThreadProcessId(window, &process)) return false;
    return ProcessIdToSessionId(process, &session) != FALSE;
}

// The parent that the message-only windows of this thread's desktop share.
HWND OwnMessageOnlyRoot() {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!probe) return nullptr;
    HWND root = GetAncestor(probe, GA_PARENT);
    DestroyWindow(probe);
    return root;
}

// Every desktop has a desktop window of its own, which its top-level windows
// hang from, and a root of its own for message-only windows: a window is on
// this desktop when its chain of parents ends in one of this desktop's. (The
// thread's desktop handle that GetThreadDesktop gives for a thread of another
// process is not one every system opens for the caller, so names are not
// compared.)
bool SystemOnThisDesktop(HWND window) {
    const HWND desktop = GetDesktopWindow();
    const HWND messageOnlyRoot = OwnMessageOnlyRoot();
    constexpr int kDeepestNesting = 256;  // far beyond any real window tree
    HWND ancestor = GetAncestor(window, GA_PARENT);  // the desktop window itself is no listener
    for (int depth = 0; ancestor && depth < kDeepestNesting; ++depth) {
        if (ancestor == desktop || (messageOnlyRoot && ancestor == messageOnlyRoot)) return true;
        ancestor = GetAncestor(ancestor, GA_PARENT);
    }
    return false;
}

}  // namespace

ListenerAdmissionCalls listenerAdmissionCalls = {ChangeWindowMessageFilterEx, SystemSessionOf, SystemOnThisDesktop};

// A refused change leaves the message filtered; nothing else can be done about it.
void LetListenerMessagesThrough(HWND page) {
    for (UINT message : {MSG_ADD_LISTENER, MSG_REMOVE_LISTENER})
        listenerAdmissionCalls.changeMessageFilter(page, message, MSGFLT_ALLOW, nullptr);
}

bool IsListenerOfThisDesktop(HWND window) {
    if (!IsWindow(window)) return false;
    DWORD own = 0;
    DWORD theirs = 0;
    return listenerAdmissionCalls.sessionOf(nullptr, own) && listenerAdmissionCalls.sessionOf(window, theirs) &&
           theirs == own && listenerAdmissionCalls.onThisDesktop(window);
}
