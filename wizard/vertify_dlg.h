#pragma once
// The web page dialog: an embedded web browser shows the verification page in
// front of the installation, and the installer goes on only once that page
// holds an element with the id "verifysuccess". A child window of the welcome
// page, created in every run and shown only in verification mode; a loading
// note while the page loads, an error picture with a refresh link when the
// page cannot be loaded. Its behaviour is in
// wizard/verify_page_rules.h; this class ties it to the windows and the browser.

#include <windows.h>

#include <exdisp.h>

#include "platform/browser_events.h"
#include "platform/dialog_impl.h"
#include "ui/alpha_image.h"
#include "ui/my_static_ctrl.h"
#include "ui/png_button.h"
#include "ui/text_button.h"
#include "wizard/verify_page_rules.h"

// Both verification texts of the manifest are set: the welcome page shows the
// dialog and waits for the page. Otherwise no page is ever on screen.
bool VerificationModeOn();
#include "wizard/wizard_page.h"

class VertifyDlg : public CDialogImpl<VertifyDlg>,
                   public CMessageLoopMember,
                   private BrowserEventListener,
                   private VerifyBrowser,
                   private VerifyScreen {
public:
    enum { IDD = 127 };

    VertifyDlg();
    ~VertifyDlg() override;

    bool PreTranslateMessage(MSG* message) override;

    // Whether this dialog itself reached what MSG_VERIFY_PASSED and
    // MSG_VERIFY_QUIT announce. Any program can post those to the welcome
    // page, which acts on them only when they are true.
    bool Verified() const { return verified; }
    bool QuitConfirmed() const { return quitConfirmed; }

    BEGIN_MSG_MAP(VertifyDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
    END_MSG_MAP()

private:
    void SetUpWindow();
    void CreateControls();
    void ConnectBrowser();

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);

    // The browser's events.
    void OnDocumentComplete(IDispatch* browser, const wchar_t* address) override;
    void OnNavigateError(IDispatch* browser) override;
    // What the page's behaviour asks of the browser and the screen.
    void Navigate(const std::u16string& address) override;
    bool HasElement(const char16_t* id) override;
    void Show(VerifyControls controls, bool visible) override;
    void ReportVerified() override;
    void StopPoll() override;

    friend struct VertifyDlgTestAccess;  // tests stand in for a page that passes

    VerifyPage page;
    bool verified = false;
    bool quitConfirmed = false;
    CBrowserEventSink events;
    IWebBrowser2* browser = nullptr;  // kept for the dialog's lifetime
    CSurface background;

    // The nine controls, in the order they are created.
    CAlphaImage errorPicture;
    CAlphaImage icon;
    CPngButton close;
    CMyStaticCtrl errorText;
    CMyStaticCtrl errorHint;
    CMyStaticCtrl loadingNote;
    CMyStaticCtrl title;
    CMyNormalTextButton refresh;
    HWND browserHost = nullptr;
};
