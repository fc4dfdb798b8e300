#include "platform/window_impl.h"

#include "platform/session_end.h"

WNDPROC RegisterSuperclass(const wchar_t* className, const wchar_t* baseClass) {
    appModule.Lock();
    WNDCLASSEXW base = {};
    base.cbSize = sizeof(base);
    WNDPROC baseProcedure = nullptr;
    if (GetClassInfoExW(nullptr, baseClass, &base)) {
        baseProcedure = base.lpfnWndProc;
        WNDCLASSEXW existing = {};
        existing.cbSize = sizeof(existing);
        if (!GetClassInfoExW(appModule.GetModuleInstance(), className, &existing)) {
            WNDCLASSEXW superclass = base;
            superclass.cbSize = sizeof(superclass);
            superclass.lpfnWndProc = FrameworkWindowProc;
            superclass.hInstance = appModule.GetModuleInstance();
            superclass.lpszClassName = className;
            superclass.style &= ~CS_GLOBALCLASS;
            if (!RegisterClassExW(&superclass)) baseProcedure = nullptr;
        }
    }
    appModule.Unlock();
    return baseProcedure;
}

void ReleaseWindowOfObject(HWND window, WNDPROC baseProcedure) {
    if (!IsWindow(window)) return;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(baseProcedure));
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}

LRESULT CALLBACK FrameworkWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The object lives in the window's user data, which the system classes leave to their users.
    auto* object = reinterpret_cast<CWindowImplRoot*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!object) {
        object = static_cast<CWindowImplRoot*>(appModule.ExtractCreateWndData());
        if (!object) return DefWindowProcW(window, message, wParam, lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        object->Attach(window);
    }
    if (message == WM_QUERYENDSESSION && SessionEndHeld()) return FALSE;  // the install is changing the machine
    LRESULT result = 0;
    if (message != WM_NCDESTROY && object->ProcessWindowMessage(window, message, wParam, lParam, result))
        return result;
    result = object->DefaultProcedure(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        object->Detach();
        object->OnFinalMessage(window);
    }
    return result;
}
