#pragma once
// The finish notice: a small always-on-top toast over the faded-out progress
// page. It fades in to a translucent 153, holds half a second, fades out,
// starts the installed client when the product asks for it and the worker
// installed (a refused folder holds no client of this install), and ends the
// process with exit code 0. It takes no input.

#include <windows.h>

#include "platform/dialog_impl.h"
#include "platform/surface.h"
#include "ui/window_effects.h"

class CFinishDlg : public CDialogImpl<CFinishDlg> {
public:
    enum { IDD = 224 };

    // installed: the worker installed into the folder; false when it refused it.
    explicit CFinishDlg(bool installed) : installed(installed) {}

    BEGIN_MSG_MAP(CFinishDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

private:
    void ComposeBackground();
    void Finish();

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);

    CSurface background;
    CWindowFade fade;
    bool installed;
};
