#pragma once
// The program's own message box: a centred message of a few lines (a line feed
// starts a new one) on the grey panel, with 确定 alone or with 是 and 否.
// Shown modally; ends with 6 (IDYES) for the first button and 7 (IDNO) for the
// second. Only its buttons end it: Enter, Escape and the close command do not.

#include <windows.h>

#include <string>

#include "platform/dialog_impl.h"
#include "platform/surface.h"
#include "ui/png_button.h"

// Other programs find an open installer message by this property on a
// top-level window; its value is the dialog's own handle.
extern const wchar_t kCommonDialogProperty[];

constexpr int kMessageLabelId = 1001;

class CCommonDlg : public CDialogImpl<CCommonDlg> {
public:
    enum { IDD = 132 };

    // mode kYesNoMode (4) asks yes/no; any other value shows OK only.
    CCommonDlg(const wchar_t* message, int mode);
    ~CCommonDlg() override;

    BEGIN_MSG_MAP(CCommonDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColorStatic)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    END_MSG_MAP()

private:
    void CreateMessageLabel();

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCtlColorStatic(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);

    CSurface background;
    HFONT messageFont = nullptr;
    HWND messageLabel = nullptr;
    CPngButton buttons[2];  // "continue", then "quit" in the yes/no layout
    std::wstring message;
    int mode;
};
