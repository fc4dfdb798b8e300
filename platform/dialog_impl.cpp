#include "platform/dialog_impl.h"

#include "platform/session_end.h"

namespace {

// Messages whose result is the dialog procedure's own return value.
bool ReturnsResultDirectly(UINT message) {
    switch (message) {
        case WM_INITDIALOG:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return true;
        default:
            return false;
    }
}

INT_PTR CALLBACK ObjectlessDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

void ReleaseDialogOfObject(HWND dialog, bool destroy) {
    if (!IsWindow(dialog)) return;
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(ObjectlessDialogProc));
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    if (destroy) DestroyWindow(dialog);
}

INT_PTR CALLBACK FrameworkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Dialogs keep the object in DWLP_USER, the slot the dialog manager leaves to its users.
    auto* object = reinterpret_cast<CWindowImplRoot*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!object) {
        object = static_cast<CWindowImplRoot*>(appModule.ExtractCreateWndData());
        if (!object) return FALSE;
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(object));
        object->Attach(dialog);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        object->Detach();
        object->OnFinalMessage(dialog);
        return FALSE;
    }
    if (message == WM_QUERYENDSESSION && SessionEndHeld()) {
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, FALSE);  // the install is changing the machine
        return TRUE;
    }
    LRESULT result = 0;
    if (!object->ProcessWindowMessage(dialog, message, wParam, lParam, result)) return FALSE;
    if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}
