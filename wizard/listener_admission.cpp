#include "wizard/listener_admission.h"

#include "wizard/page_messages.h"

namespace {

constexpr DWORD kDesktopNameSize = 256;

// The desktop's name, as GetUserObjectInformationW reports it ("Default",
// "Winlogon", or a desktop a program made of its own).
bool DesktopName(HDESK desktop, std::wstring& name) {
    wchar_t buffer[kDesktopNameSize] = {};
    DWORD needed = 0;
    if (!desktop || !GetUserObjectInformationW(desktop, UOI_NAME, buffer, sizeof buffer - sizeof(wchar_t), &needed))
        return false;
    name = buffer;
    return !name.empty();
}

// The thread's desktop handle belongs to the system (it is not closed); for
// a thread of another process the system opens it for this process.
bool SystemPlaceOf(HWND window, WindowPlace& place) {
    DWORD process = GetCurrentProcessId();
    DWORD thread = GetCurrentThreadId();
    if (window) {
        thread = GetWindowThreadProcessId(window, &process);
        if (!thread) return false;
    }
    return ProcessIdToSessionId(process, &place.session) && DesktopName(GetThreadDesktop(thread), place.desktop);
}

}  // namespace

ListenerAdmissionCalls listenerAdmissionCalls = {ChangeWindowMessageFilterEx, SystemPlaceOf};

// A refused change leaves the message filtered; nothing else can be done about it.
void LetListenerMessagesThrough(HWND page) {
    for (UINT message : {MSG_ADD_LISTENER, MSG_REMOVE_LISTENER})
        listenerAdmissionCalls.changeMessageFilter(page, message, MSGFLT_ALLOW, nullptr);
}

bool IsListenerOfThisDesktop(HWND window) {
    if (!IsWindow(window)) return false;
    WindowPlace own;
    WindowPlace theirs;
    return listenerAdmissionCalls.placeOf(nullptr, own) && listenerAdmissionCalls.placeOf(window, theirs) &&
           theirs.session == own.session && _wcsicmp(theirs.desktop.c_str(), own.desktop.c_str()) == 0;
}
