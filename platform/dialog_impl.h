#pragma once
// Dialog templates: a class derived from CDialogImpl names its dialog template
// (enum { IDD = ... }) and is shown modelessly (Create) or modally (DoModal).
// Its map sees every message of the dialog; a handled message's result goes
// back to the dialog manager.

#include <windows.h>

#include "platform/app_module.h"
#include "platform/message_map.h"
#include "platform/window.h"
#include "platform/window_impl.h"

INT_PTR CALLBACK FrameworkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// For an object destroyed while its dialog exists: the dialog's messages stop
// reaching the object (the dialog manager alone handles them from then on),
// then a modeless dialog is destroyed; a modal one ends with its own loop. As
// for windows, a class whose destruction messages matter destroys its dialog
// in its own destructor.
void ReleaseDialogOfObject(HWND dialog, bool destroy);

template <class T, class TBase = CWindow>
class CDialogImpl : public TBase, public CWindowImplRoot {
public:
    CDialogImpl() = default;
    CDialogImpl(const CDialogImpl&) = delete;
    CDialogImpl& operator=(const CDialogImpl&) = delete;
    ~CDialogImpl() override {
        if (this->hwnd) ReleaseDialogOfObject(this->hwnd, !modal);
    }

    // Modeless; the window starts hidden unless its template says otherwise.
    HWND Create(HWND parent, LPARAM initParam = 0) {
        modal = false;
        appModule.AddCreateWndData(static_cast<CWindowImplRoot*>(this));
        HWND created = ::CreateDialogParamW(appModule.GetModuleInstance(), MAKEINTRESOURCEW(T::IDD), parent,
                                            FrameworkDialogProc, initParam);
        if (!created && !this->hwnd) appModule.ExtractCreateWndData();
        return created;
    }

    // Modal, with the dialog manager's own loop; returns the EndDialog result.
    INT_PTR DoModal(HWND parent = ::GetActiveWindow(), LPARAM initParam = 0) {
        modal = true;
        appModule.AddCreateWndData(static_cast<CWindowImplRoot*>(this));
        const INT_PTR result = ::DialogBoxParamW(appModule.GetModuleInstance(), MAKEINTRESOURCEW(T::IDD), parent,
                                                 FrameworkDialogProc, initParam);
        if (result == -1 && !this->hwnd) appModule.ExtractCreateWndData();
        return result;
    }

    bool EndDialog(INT_PTR result) { return ::EndDialog(this->hwnd, result) != FALSE; }

    WNDPROC GetWindowProc() override { return reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(FrameworkDialogProc)); }
    void Attach(HWND window) override { this->hwnd = window; }
    void Detach() override { this->hwnd = nullptr; }
    // The dialog manager does the default handling of what the map leaves.
    LRESULT DefaultProcedure(UINT, WPARAM, LPARAM) override { return FALSE; }

private:
    bool modal = false;
};
