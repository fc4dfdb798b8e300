#include "wizard/vertify_dlg.h"

#include "engine/install_worker.h"
#include "manifest/install_manifest.h"
#include "platform/app_module.h"
#include "platform/browser_document.h"
#include "platform/browser_emulation.h"
#include "platform/browser_host.h"
#include "platform/code_page.h"
#include "ui/skin_style.h"
#include "ui/window_effects.h"
#include "wizard/message_dialog_layout.h"
#include "wizard/page_messages.h"
#include "wizard/program_icon.h"

namespace {

constexpr int kDialogWidth = 450;
constexpr int kDialogHeight = 300;
constexpr int kCaptionSize = 300;
constexpr UINT_PTR kPollTimer = 5000;
constexpr UINT kPollInterval = 1000;

constexpr int kUnusedId = 0;
constexpr int kIconId = 1000;
constexpr int kCloseId = 2002;
constexpr int kBrowserId = 5001;
constexpr int kRefreshId = 5002;

constexpr DWORD kHidden = WS_CHILD;
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
constexpr DWORD kShownButton = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
constexpr DWORD kHiddenButton = WS_CHILD | SS_NOTIFY;
// The texts take their own presses, as the pages' texts do: a press that fell
// through to the dialog would drag the welcome page.
constexpr DWORD kShownText = kShownButton;
constexpr DWORD kHiddenText = kHiddenButton;

constexpr RECT kErrorPictureRect = {180, 92, 249, 182};
constexpr RECT kIconRect = {8, 8, 28, 28};
constexpr RECT kCloseRect = {420, 8, 450, 27};
constexpr RECT kErrorTextRect = {100, 190, 250, 208};
constexpr RECT kErrorHintRect = {280, 190, 340, 208};
constexpr RECT kLoadingNoteRect = {150, 143, 290, 163};
constexpr RECT kTitleRect = {33, 10, 140, 25};
constexpr RECT kRefreshRect = {254, 192, 278, 210};
constexpr RECT kBrowserRect = {0, 34, 450, 300};

constexpr int kTextSize = 12;
constexpr COLORREF kTitleColour = RGB(17, 156, 58);

// The window name "237237237" lays a picture over the dialog's flat grey.
constexpr wchar_t kFlatGreyName[] = L"237237237";
constexpr wchar_t kErrorText[] = L"网络不给力，页面无法显示。";
constexpr wchar_t kErrorHint[] = L"或稍后再试";
constexpr wchar_t kLoadingNote[] = L"正在加载页面，请稍等。。。";

std::u16string VerifyPageAddress() {
    const wchar_t* url = installManifest.verifyPageUrl ? installManifest.verifyPageUrl : L"";
    return std::u16string(reinterpret_cast<const char16_t*>(url));
}

bool IsKeyboardOrMouseMessage(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= 0x0200 && message <= 0x020D);
}

}  // namespace

bool VerificationModeOn() {
    const InstallManifest& m = installManifest;
    return m.verifyPageUrl && m.verifyPageUrl[0] && m.verifyPageExtra && m.verifyPageExtra[0];
}

VertifyDlg::VertifyDlg() : page(*this, *this, VerifyPageAddress()), events(*this) {}

// The window goes while the object is whole, so that its last messages still
// reach this class and the browser is let go in OnDestroy.
VertifyDlg::~VertifyDlg() {
    if (IsWindow()) DestroyWindow();
}

LRESULT VertifyDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    SetUpWindow();
    CreateControls();
    ConnectBrowser();
    page.Start();
    SetTimer(kPollTimer, kPollInterval);
    return TRUE;
}

void VertifyDlg::SetUpWindow() {
    MoveWindow(0, 0, kDialogWidth, kDialogHeight, true);
    wchar_t caption[kCaptionSize];
    if (NarrowToWide(installManifest.windowTitle, caption, kCaptionSize)) SetWindowTextW(hwnd, caption);
    CentreWindow(hwnd);
    SetProgramIcons(hwnd);
    JoinMessageLoop();  // after the welcome page, so asked before it
}

void VertifyDlg::CreateControls() {
    wchar_t caption[kCaptionSize];
    if (!NarrowToWide(installManifest.windowTitle, caption, kCaptionSize)) caption[0] = L'\0';
    errorPicture.Create(hwnd, kErrorPictureRect, kFlatGreyName, kHidden, 0, kUnusedId, 231);
    icon.Create(hwnd, kIconRect, kFlatGreyName, kShown, 0, kIconId, 232);
    close.Create(hwnd, kCloseRect, L"closeButton", kShownButton, 0, kCloseId, 205);
    errorText.Create(hwnd, kErrorTextRect, kErrorText, kHiddenText, 0, kTextSize, kStatusText);
    errorHint.Create(hwnd, kErrorHintRect, kErrorHint, kHiddenText, 0, kTextSize, kStatusText);
    loadingNote.Create(hwnd, kLoadingNoteRect, kLoadingNote, kShownText, 0, kTextSize, kStatusText);
    title.Create(hwnd, kTitleRect, caption, kShownText, 0, kTextSize, kTitleColour);
    refresh.Create(hwnd, kRefreshRect, L"protocol", kHiddenButton, 0, kRefreshId);
    // The control reads its document mode when it is first created; a
    // product run that shows no page leaves the user's registry alone.
    if (VerificationModeOn()) UseNewestBrowserEngine();
    RegisterBrowserHostClass();
    browserHost = CreateWindowExW(0, kBrowserHostClass, L"about:blank", WS_CHILD, kBrowserRect.left, kBrowserRect.top,
                                  kBrowserRect.right - kBrowserRect.left, kBrowserRect.bottom - kBrowserRect.top,
                                  hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBrowserId)),
                                  appModule.GetModuleInstance(), nullptr);
}

void VertifyDlg::ConnectBrowser() {
    events.Connect(BrowserHostControlTemp(browserHost));
    browser = BrowserHostWebBrowser(browserHost);
    // Script errors and other pop-ups of the page raise no boxes of their own.
    if (browser) browser->put_Silent(VARIANT_TRUE);
}

// The sink goes before the host takes the control down with its window.
LRESULT VertifyDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    KillTimer(kPollTimer);
    events.Disconnect();
    if (browser) {
        browser->Release();
        browser = nullptr;
    }
    LeaveMessageLoop();
    handled = FALSE;
    return 0;
}

// A flat grey, composed once and copied in one piece.
LRESULT VertifyDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    if (!background.Dc() && background.Create(dc, kDialogWidth, kDialogHeight)) background.Fill(kFlatGrey);
    background.CopyTo(dc);
    return 1;
}

// A press on the grey surface drags the whole welcome window.
LRESULT VertifyDlg::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    BeginWindowDrag(GetParent(), lParam);
    handled = FALSE;
    return 0;
}

// The click notification: wParam 0, lParam the control id.
LRESULT VertifyDlg::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (wParam != 0) return 0;
    if (lParam == kRefreshId) {
        page.OnRefresh();
    } else if (lParam == kCloseId) {
        if (!InstallWorkerStarted() && ConfirmQuit(hwnd)) {
            quitConfirmed = true;
            ::PostMessageW(GetParent(), MSG_VERIFY_QUIT, 0, 0);
        }
    }
    return 0;
}

LRESULT VertifyDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam != kPollTimer) {
        handled = FALSE;
        return 0;
    }
    page.OnPoll();
    return 0;
}

// The close button leaves the ending to the welcome page; WM_CLOSE ends the run
// here. While the install worker runs neither may end the process halfway: the
// dialog is hidden then, but any program can post to it.
LRESULT VertifyDlg::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    if (InstallWorkerStarted() || !ConfirmQuit(hwnd)) return 0;
    DestroyWindow();
    EndWizardRun();
}

// Keyboard and mouse messages go to the browser first while the focus is in
// it, so that it can tab, copy and run its own accelerators.
bool VertifyDlg::PreTranslateMessage(MSG* message) {
    if (!IsKeyboardOrMouseMessage(message->message)) return false;
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(hwnd, focus)) {
        HWND child = focus;
        while (::GetParent(child) != hwnd) child = ::GetParent(child);
        if (ForwardMessageTo(child, message) == 1) return true;
    }
    return IsDialogMessageW(hwnd, message) != FALSE;
}

void VertifyDlg::OnDocumentComplete(IDispatch* completed, const wchar_t* address) {
    page.OnDocumentComplete(reinterpret_cast<const char16_t*>(address), [completed](std::u16string& html) {
        std::wstring text;
        if (!ReadBodyHtml(completed, text)) return false;
        html.assign(reinterpret_cast<const char16_t*>(text.data()), text.size());
        return true;
    });
}

// Only the top-level page's failure is the dialog's error; a frame that fails
// leaves the page as it is.
void VertifyDlg::OnNavigateError(IDispatch* failed) {
    if (IsSameBrowser(failed, browser)) page.OnNavigateError();
}

void VertifyDlg::Navigate(const std::u16string& address) {
    NavigateTo(browser, reinterpret_cast<const wchar_t*>(address.c_str()));
}

bool VertifyDlg::HasElement(const char16_t* id) {
    return DocumentHasElement(browser, reinterpret_cast<const wchar_t*>(id));
}

void VertifyDlg::Show(VerifyControls controls, bool visible) {
    const int command = visible ? SW_SHOW : SW_HIDE;
    switch (controls) {
        case VerifyControls::LoadingNote: loadingNote.ShowWindow(command); break;
        case VerifyControls::Browser: ::ShowWindow(browserHost, command); break;
        case VerifyControls::ErrorWidgets:
            errorPicture.ShowWindow(command);
            errorText.ShowWindow(command);
            errorHint.ShowWindow(command);
            refresh.ShowWindow(command);
            break;
    }
}

void VertifyDlg::ReportVerified() {
    verified = true;
    ::PostMessageW(GetParent(), MSG_VERIFY_PASSED, 0, 0);
}

void VertifyDlg::StopPoll() { KillTimer(kPollTimer); }
