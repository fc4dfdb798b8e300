#pragma once
// Window templates: an object of a class derived from CWindowImpl owns one
// window of a window class registered for it, and its message map sees every
// message of that window. Controls declare a superclass of a system class
// (DECLARE_WND_SUPERCLASS), so what their map leaves unhandled goes to the
// system class's own procedure.
//
// The object is bound to its window once, on the window's first message: the
// creating call leaves the object in the application module's creation data
// and the first message takes it from there and keeps it in the window.

#include <windows.h>

#include "platform/app_module.h"
#include "platform/message_map.h"
#include "platform/window.h"

// The common root of window and dialog objects.
class CWindowImplRoot : public CMessageMap {
public:
    virtual ~CWindowImplRoot() = default;
    virtual WNDPROC GetWindowProc() = 0;
    // Called after the window's last message (WM_NCDESTROY); the object may delete itself here.
    virtual void OnFinalMessage(HWND) {}

    // Framework use: the window procedure's view of the object.
    virtual void Attach(HWND window) = 0;
    virtual void Detach() = 0;
    virtual LRESULT DefaultProcedure(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Registers (once per process) a window class that superclasses `baseClass`:
// same styles, extra bytes and cursor, a new name and our procedure.
// Returns the base class's procedure, or nullptr when registration failed.
WNDPROC RegisterSuperclass(const wchar_t* className, const wchar_t* baseClass);

// For an object destroyed while its window exists: the window goes back to
// the base class's procedure first, so that none of its remaining messages
// (those of its destruction included) reaches the half-destroyed object, then
// it is destroyed. From a thread that does not own it the window cannot be
// destroyed and lives on as a plain window of the base class. A class whose
// destruction messages matter destroys its window in its own destructor.
void ReleaseWindowOfObject(HWND window, WNDPROC baseProcedure);

// The procedure of every superclass: binds the window to its creating object on
// the first message, then runs each message through the object's map.
LRESULT CALLBACK FrameworkWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#define DECLARE_WND_SUPERCLASS(className, baseClassName)                \
    static const wchar_t* GetWndClassName() { return className; }      \
    static const wchar_t* GetBaseClassName() { return baseClassName; }

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public TBase, public CWindowImplRoot {
public:
    CWindowImpl() = default;
    CWindowImpl(const CWindowImpl&) = delete;
    CWindowImpl& operator=(const CWindowImpl&) = delete;
    ~CWindowImpl() override {
        if (this->hwnd) ReleaseWindowOfObject(this->hwnd, superProcedure);
    }

    HWND Create(HWND parent, RECT rect, const wchar_t* windowName, DWORD style, DWORD exStyle, UINT_PTR id,
                void* createParam = nullptr) {
        superProcedure = RegisterSuperclass(T::GetWndClassName(), T::GetBaseClassName());
        if (!superProcedure) return nullptr;
        appModule.AddCreateWndData(static_cast<CWindowImplRoot*>(this));
        HWND created = ::CreateWindowExW(TWinTraits::GetWndExStyle(exStyle), T::GetWndClassName(), windowName,
                                         TWinTraits::GetWndStyle(style), rect.left, rect.top,
                                         rect.right - rect.left, rect.bottom - rect.top, parent,
                                         reinterpret_cast<HMENU>(id), appModule.GetModuleInstance(), createParam);
        if (!created && !this->hwnd) appModule.ExtractCreateWndData();  // no message took it
        return created;
    }

    WNDPROC GetWindowProc() override { return FrameworkWindowProc; }
    void Attach(HWND window) override { this->hwnd = window; }
    void Detach() override { this->hwnd = nullptr; }
    LRESULT DefaultProcedure(UINT message, WPARAM wParam, LPARAM lParam) override {
        return ::CallWindowProcW(superProcedure, this->hwnd, message, wParam, lParam);
    }

private:
    WNDPROC superProcedure = nullptr;
};
