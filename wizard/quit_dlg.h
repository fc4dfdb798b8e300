#pragma once
// The quit question: "您确定取消安装凯沃吗？" with 继续安装 and 取消安装 on the grey
// panel. Shown modally; ends with 1 to go on installing, or with 2 once the user
// confirmed the cancel, after the cancel-install statistics event was sent.
// Only its buttons end it: Enter, Escape and the close command do not.

#include <windows.h>

#include "platform/dialog_impl.h"
#include "platform/surface.h"
#include "ui/png_button.h"

class CQuitDlg : public CDialogImpl<CQuitDlg> {
public:
    enum { IDD = 100 };

    BEGIN_MSG_MAP(CQuitDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    END_MSG_MAP()

private:
    void DrawQuestion();

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);

    CSurface background;
    CPngButton buttons[2];  // "continue", "quit"
};
