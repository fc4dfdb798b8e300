#pragma once
// The welcome page: logo and banner, the express-install button, the licence
// agreement with its link, the install folder with the change-folder link, and
// minimise and close. A modeless dialog on the UI thread; it is hidden, never
// destroyed, while the other pages run, and the run ends from its handlers or
// from the pages it opens.
//
// Other programs find it by kInstallerWindowProperty and subscribe to progress
// notices with MSG_ADD_LISTENER.

#include <windows.h>

#include "platform/dialog_impl.h"
#include "manifest/install_manifest.h"
#include "ui/alpha_image.h"
#include "ui/check_button.h"
#include "ui/page_background.h"
#include "ui/png_button.h"
#include "ui/text_button.h"
#include "wizard/page_messages.h"
#include "wizard/path_display.h"
#include "wizard/vertify_dlg.h"
#include "wizard/wizard_page.h"

class FirstMainDlg : public CDialogImpl<FirstMainDlg>, public CMessageLoopMember {
public:
    enum { IDD = 129 };

    ~FirstMainDlg() override;

    bool PreTranslateMessage(MSG* message) override;

    BEGIN_MSG_MAP(FirstMainDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(MSG_VERIFY_PASSED, OnVerifyPassed)
        MESSAGE_HANDLER(MSG_VERIFY_QUIT, OnVerifyQuit)
        MESSAGE_HANDLER(MSG_ADD_LISTENER, OnAddListener)
        MESSAGE_HANDLER(MSG_REMOVE_LISTENER, OnRemoveListener)
    END_MSG_MAP()

private:
    void SetUpWindow();
    void CreateControls();
    void ShowControls();
    void LayOutFolderLine();
    void DrawTexts(HDC dc) const;

    void StartExpressInstall();
    void OpenCustomPage();
    void OpenLicence();
    void AskToQuit();

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnVerifyPassed(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnVerifyQuit(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnAddListener(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRemoveListener(UINT, WPARAM, LPARAM, BOOL&);

    CFirstBkgnd background;
    CPageFade fade;
    // The install folder as the page shows it (possibly shortened with "\...\")
    // and its size in the page's font: written by the layout step, read when
    // the background is painted.
    wchar_t folderText[kDisplayTextCapacity] = {};
    SIZE folderSize = {};
    char savedInstallDir[kPathSize] = {};
    bool verificationMode = false;
    // Set when the page starts to leave (express install, custom page, a
    // confirmed quit) and cleared when it is shown again: until then no
    // click starts anything a second time.
    bool leaving = false;

    // The eight controls, in the order they are created.
    CAlphaImage logo;
    CAlphaImage notice;
    CPngButton expressInstall;
    CPngButton minimise;
    CPngButton close;
    CCheckButton agreement;
    CTextButton licenceLink;
    CPngButton changeFolder;
    // The web page dialog, a child of this page in every mode.
    VertifyDlg verifyPage;
};
