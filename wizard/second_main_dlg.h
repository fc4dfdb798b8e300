#pragma once
// The custom-install page: the install folder (typed, or picked in the shell's
// folder browser), the shortcut and auto-start boxes, the extra-software
// offers, and the way back to the welcome page. It runs modally on a thread of
// its own, which the welcome page's change-folder link starts; the progress
// page it opens runs in a modal loop nested on that thread. Nothing carries
// over from an earlier visit but what was stored in the Install Manifest.

#include <windows.h>

#include "platform/dialog_impl.h"
#include "ui/alpha_image.h"
#include "ui/check_button.h"
#include "ui/page_background.h"
#include "ui/png_button.h"
#include "wizard/custom_page_rules.h"
#include "wizard/wizard_page.h"

class SecondMainDlg : public CDialogImpl<SecondMainDlg> {
public:
    enum { IDD = 130 };

    // welcome: the welcome page, which the page centres on and goes back to.
    explicit SecondMainDlg(HWND welcome);
    ~SecondMainDlg() override;

    BEGIN_MSG_MAP(SecondMainDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_CTLCOLOREDIT, OnCtlColorEdit)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
    END_MSG_MAP()

private:
    void SetUpWindow();
    void CreateControls();
    void CreateOffers();
    void SetUpPathEdit();

    void BrowseForFolder();
    void StartInstall(InstallWay way);
    void GoBack();
    void AskToQuit();

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCtlColorEdit(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);

    HWND welcome;
    CSecondBkgnd background;
    CPageFade fade;
    HFONT editFont = nullptr;  // the edit box's, for as long as the page lives
    // Until the page hands over to the progress page, goes back or quits:
    // only then do clicks, Enter and the close command act.
    bool editing = true;

    // The controls, in the order they are created; offer boxes only for the offered slots.
    CAlphaImage logo;
    CPngButton minimise;
    CPngButton close;
    CPngButton install;
    CPngButton browse;
    CCheckButton shortcuts;
    CCheckButton autoRun;
    HWND pathEdit = nullptr;
    CPngButton back;
    CCheckButton offers[kExtraSoftwareSlots];
    int offerCount = 0;
};
