#pragma once
// The post-install question of a silent install: "生成桌面图标和任务栏图标" on a
// dark always-on-top panel with a start and a close button. Shown modally by the
// install worker; ends with 6 when the box is ticked and 7 when it is clear,
// whichever button (or the close command) ends it. While it is up it holds a
// named mutex by which other programs can tell that it is showing.

#include <windows.h>

#include "platform/dialog_impl.h"
#include "ui/check_button.h"
#include "ui/png_button.h"

// Other programs open this mutex to learn that the question is on screen.
extern const wchar_t kSetupDialogMutexName[];

// The question as the install worker asks it (its ShortcutQuestion): modal,
// owned by the calling thread's active window (the worker has none, so it
// comes up ownerless); true when it ends with 6, make the shortcuts.
bool AskForShortcuts();

constexpr int kSetupStartButtonId = 6;
constexpr int kSetupCloseButtonId = 7;
constexpr int kSetupShortcutBoxId = 2009;

class CSetupDlg : public CDialogImpl<CSetupDlg> {
public:
    enum { IDD = 133 };

    CSetupDlg() = default;
    ~CSetupDlg() override;

    BEGIN_MSG_MAP(CSetupDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
    END_MSG_MAP()

private:
    void CreateControls();
    void EndWithBoxAnswer();
    void CloseMutex();

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);

    HANDLE mutex = nullptr;  // held from set-up until the dialog ends
    CPngButton startButton;
    CPngButton closeButton;
    CCheckButton2 shortcutBox;
};
