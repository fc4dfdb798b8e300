#include "wizard/first_main_dlg.h"

#include <shellapi.h>

#include <cstring>
#include <string>

#include "engine/child_programs.h"
#include "engine/file_primitives.h"
#include "engine/install_folder_rules.h"
#include "engine/install_worker.h"
#include "engine/payload_room.h"
#include "engine/registry_registration.h"
#include "engine/running_client.h"
#include "engine/system_folders.h"
#include "platform/code_page.h"
#include "platform/critical_errors.h"
#include "ui/skin_style.h"
#include "wizard/custom_page_rules.h"
#include "wizard/free_space.h"
#include "wizard/listener_admission.h"
#include "wizard/message_dialog_layout.h"
#include "wizard/program_icon.h"
#include "wizard/progress_listeners.h"
#include "wizard/second_main_dlg.h"
#include "wizard/third_main_dlg.h"
#include "wizard/welcome_rules.h"
#include "wizard/wizard_messages.h"

namespace {

// The two footer texts are build settings, KELVOR_FOOTER_NOTE and KELVOR_FOOTER_CREDIT.
constexpr wchar_t kFooterNote[] = L"" KELVOR_FOOTER_NOTE;
constexpr wchar_t kFooterCredit[] = L"" KELVOR_FOOTER_CREDIT;

constexpr wchar_t kNotAgreedMessage[] = L"您未选择同意许可协议\n请选择同意后才能安装";
constexpr wchar_t kNoFolderMessage[] = L"安装路径不存在\n请设置安装路径";
constexpr wchar_t kDiskFullMessage[] = L"磁盘空间不够\n请选择其它安装路径\n确保磁盘有20M的空间";
constexpr int kOneButton = 0;

constexpr DWORD kButtonStyle = WS_CHILD | SS_NOTIFY;  // hidden until the page shows it
constexpr DWORD kPictureStyle = WS_CHILD;             // a press on a picture drags the page
constexpr int kCaptionSize = 300;
constexpr int kLicenceUrlSize = 1024;

constexpr int kTextFontHeight = -12;
constexpr COLORREF kFolderTextColour = RGB(122, 122, 122);
constexpr COLORREF kCreditColour = RGB(150, 150, 150);
constexpr RECT kFooterNoteRect = {415, 370, 530, 385};
constexpr RECT kFooterCreditRect = {310, 370, 410, 385};
constexpr UINT kLineFormat = DT_SINGLELINE | DT_CENTER | DT_VCENTER;

constexpr RECT kLogoRect = {13, 13, 233, 48};
constexpr RECT kNoticeRect = {155, 97, 395, 170};
constexpr RECT kExpressInstallRect = {174, 193, 378, 259};
constexpr RECT kMinimiseRect = {480, 13, 510, 33};
constexpr RECT kCloseRect = {510, 13, 540, 33};
constexpr RECT kAgreementRect = {16, 368, 106, 385};
constexpr RECT kLicenceLinkRect = {111, 368, 163, 385};
constexpr RECT kChangeFolderStartRect = {435, 360, 508, 384};  // until the layout step places it

void DrawLine(HDC dc, const wchar_t* text, RECT rect, int weight, COLORREF colour) {
    HFONT font = CreateFontW(kTextFontHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kYaHeiFace);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, -1, &rect, kLineFormat);
    SelectObject(dc, old);
    DeleteObject(font);
}

// The custom-install page's thread: the page runs modally with no owner (a
// new thread has no active window) and the thread ends with it.
DWORD WINAPI CustomPageThread(void* parameter) {
    QuietCriticalErrorsOnThisThread();  // the page looks at the folders the user types
    SecondMainDlg page(static_cast<HWND>(parameter));
    page.DoModal(nullptr);
    return 0;
}

}  // namespace

// The window goes while the object is whole (when the thread's loop ended
// with the page still there), so that OnDestroy still leaves the loop.
FirstMainDlg::~FirstMainDlg() {
    if (IsWindow()) DestroyWindow();
}

bool FirstMainDlg::PreTranslateMessage(MSG* message) { return IsDialogMessageW(hwnd, message) != FALSE; }

// Set-up, in its order: the running-client check comes before anything is shown.
LRESULT FirstMainDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    if (CheckRunningClient(ClientShutdown::CloseRequest, kWizardClientCheckDialogs)) EndWizardRun();
    SetUpWindow();
    CreateControls();
    verifyPage.Create(hwnd);  // in every mode; it starts loading and polling at once
    if (verificationMode) {
        verifyPage.ShowWindow(SW_SHOW);
    } else {
        verifyPage.ShowWindow(SW_HIDE);
        ShowControls();
    }
    ReadPreviousInstallLocation();  // its result is not needed: installDir holds the folder to show either way
    memcpy(savedInstallDir, installManifest.installDir, kPathSize);
    LayOutFolderLine();
    return TRUE;
}

void FirstMainDlg::SetUpWindow() {
    verificationMode = VerificationModeOn();
    MoveWindow(0, 0, verificationMode ? kVerifyPageWidth : kWelcomePageWidth,
               verificationMode ? kVerifyPageHeight : kWelcomePageHeight, true);
    wchar_t caption[kCaptionSize];
    if (NarrowToWide(installManifest.windowTitle, caption, kCaptionSize)) SetWindowTextW(hwnd, caption);
    AddLayeredStyle(hwnd);
    CentreWindow(hwnd);
    SetProgramIcons(hwnd);
    JoinMessageLoop();
    LetListenerMessagesThrough(hwnd);  // from unelevated programs too; nothing else
}

void FirstMainDlg::CreateControls() {
    logo.Create(hwnd, kLogoRect, L"LOGO", kPictureStyle, 0, kPictureId, 202);
    notice.Create(hwnd, kNoticeRect, L"NOTICE", kPictureStyle, 0, kPictureId, 227);
    expressInstall.Create(hwnd, kExpressInstallRect, L"PngButton", kButtonStyle, 0, kExpressInstallId, 206);
    minimise.Create(hwnd, kMinimiseRect, L"minisizeButton", kButtonStyle, 0, kMinimiseId, 207);
    close.Create(hwnd, kCloseRect, L"closeButton", kButtonStyle, 0, kCloseId, 205);
    agreement.Create(hwnd, kAgreementRect, L"checkButton", kButtonStyle, 0, kAgreementId, L"已阅读并同意");
    licenceLink.Create(hwnd, kLicenceLinkRect, L"protocol", kButtonStyle, 0, kLicenceLinkId);
    changeFolder.Create(hwnd, kChangeFolderStartRect, L"customInstall", kButtonStyle, 0, kChangeFolderId, 209);
}

void FirstMainDlg::ShowControls() {
    HWND controls[] = {logo, notice, expressInstall, minimise, close, agreement, licenceLink, changeFolder};
    for (HWND control : controls) ::ShowWindow(control, SW_SHOW);
}

// The folder line is measured and shortened here, never while painting.
void FirstMainDlg::LayOutFolderLine() {
    if (!NarrowToWide(installManifest.installDir, folderText, kDisplayTextCapacity)) folderText[0] = L'\0';
    HDC dc = GetDC(hwnd);
    {
        CScopedFont font(dc, kYaHeiFace, kTextFontHeight);
        const TextSize size = FitFolderText(reinterpret_cast<char16_t*>(folderText), [dc](const char16_t* text) {
            const auto* wide = reinterpret_cast<const wchar_t*>(text);
            SIZE measured = {};
            GetTextExtentPoint32W(dc, wide, static_cast<int>(wcslen(wide)), &measured);
            return TextSize{measured.cx, measured.cy};
        });
        folderSize = {size.cx, size.cy};
    }
    ReleaseDC(hwnd, dc);
    const PixelRect link = ChangeFolderLinkRect(folderSize.cx);
    changeFolder.MoveWindow(link.left, link.top, link.right - link.left, link.bottom - link.top, true);
}

void FirstMainDlg::DrawTexts(HDC dc) const {
    const PixelRect line = FolderTextRect({static_cast<int>(folderSize.cx), static_cast<int>(folderSize.cy)});
    DrawLine(dc, folderText, {line.left, line.top, line.right, line.bottom}, FW_NORMAL, kFolderTextColour);
    DrawLine(dc, kFooterNote, kFooterNoteRect, FW_NORMAL, kFolderTextColour);
    DrawLine(dc, kFooterCredit, kFooterCreditRect, FW_BOLD, kCreditColour);
}

LRESULT FirstMainDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    LeaveMessageLoop();
    handled = FALSE;
    return 0;
}

LRESULT FirstMainDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    background.OnEraseBackground(dc);
    DrawTexts(dc);
    return 1;
}

// A press on the page itself (not on a control) drags it.
LRESULT FirstMainDlg::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    BeginWindowDrag(hwnd, lParam);
    handled = FALSE;
    return 0;
}

// The click notification: wParam 0, lParam the control id. Anything else does nothing.
LRESULT FirstMainDlg::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    // Fading out, or an install under way: a second click would start a second install or page.
    if (leaving || InstallWorkerStarted()) return 0;
    switch (WelcomeClickOf(wParam, lParam)) {
        case WelcomeClick::ExpressInstall: StartExpressInstall(); break;
        case WelcomeClick::Minimise: ShowWindow(SW_MINIMIZE); break;
        case WelcomeClick::Quit: AskToQuit(); break;
        case WelcomeClick::ChangeFolder: OpenCustomPage(); break;
        case WelcomeClick::OpenLicence: OpenLicence(); break;
        case WelcomeClick::None: break;
    }
    return 0;
}

void FirstMainDlg::StartExpressInstall() {
    if (CheckRunningClient(ClientShutdown::CloseRequest, kWizardClientCheckDialogs)) EndWizardRun();
    wchar_t folder[kPathSize] = {};
    const bool converted = NarrowToWide(installManifest.installDir, folder, kPathSize);
    const ExpressRefusal refusal = ExpressInstallRefusal(
        agreement.State() != 0, installManifest.installDir[0] == '\0',
        [&] {
            return converted && InstallFolderAccepted(installManifest.installDir, installManifest) &&
                   !IsProtectedInstallFolder(installManifest.installDir) && CreateParentFolders(folder);
        },
        [&] { return GetFreeSpaceMB(folder); });
    switch (refusal) {
        case ExpressRefusal::NotAgreed: ShowWizardMessage(kNotAgreedMessage, kOneButton); return;
        case ExpressRefusal::NoFolder: ShowWizardMessage(kNoFolderMessage, kOneButton); return;
        case ExpressRefusal::DiskFull: ShowWizardMessage(kDiskFullMessage, kOneButton); return;
        case ExpressRefusal::None: break;
    }
    // Then the room this payload really needs on the folder's volume.
    uint64_t needed = 0;
    if (!VolumeTakesPayload(folder, &needed)) {
        const std::u16string message = PayloadRoomMessage(needed);
        ShowWizardMessage(std::wstring(message.begin(), message.end()).c_str(), kOneButton);
        return;
    }
    ReportInstallEvent(installManifest.quickInstallEvent, "Ver");
    installManifest.autoRunEnabled = false;  // a quick install never registers the auto-start
    leaving = true;
    fade.Start(hwnd, kFadeOutTimer);  // the page's timers go on in the progress page's modal loop
    // The progress page and the finish page end the process from inside this modal loop.
    // A folder the install itself refuses is told as this page tells a folder it cannot use.
    ThirdMainDlg progressPage(kNoFolderMessage);
    progressPage.DoModal(GetActiveWindow());
}

void FirstMainDlg::OpenCustomPage() {
    if (!agreement.State()) {
        ShowWizardMessage(kNotAgreedMessage, kOneButton);
        return;
    }
    installManifest.autoRunEnabled = true;  // the custom page's box starts ticked
    leaving = true;
    fade.Start(hwnd, kFadeOutToCustomTimer);
    // The page does not wait for the thread.
    if (HANDLE thread = CreateThread(nullptr, 0, CustomPageThread, hwnd, 0, nullptr)) CloseHandle(thread);
}

// The licence page opens in the user's default browser; the wizard stays as it is.
void FirstMainDlg::OpenLicence() {
    wchar_t url[kLicenceUrlSize];
    if (!NarrowToWide(installManifest.licenceUrl, url, kLicenceUrlSize)) return;
    ShellExecuteW(nullptr, L"open", url, nullptr, nullptr, SW_SHOWNORMAL);
}

void FirstMainDlg::AskToQuit() {
    // While the install worker runs (the express install behind the progress
    // page, or a custom install) no quit may end the process halfway.
    if (InstallWorkerStarted()) return;
    if (ConfirmQuit(hwnd)) {
        leaving = true;
        FadeOutToQuit(hwnd, fade);
    }
}

LRESULT FirstMainDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const WelcomeFade* ended = fade.Tick(hwnd, wParam, WelcomeFadeOf(wParam), handled);
    if (!ended) return 0;
    switch (ended->end) {
        case FadeEnd::None: break;
        case FadeEnd::Hide: ShowWindow(SW_HIDE); break;
        case FadeEnd::EndProcess: EndWizardRun();
    }
    return 0;
}

namespace {

// Whatever position arrives, the page comes back with its title area on the
// monitor nearest to it, where the user can take hold of it.
PixelPoint OnAMonitor(PixelPoint at) {
    const RECT title = {at.x, at.y, at.x + kWelcomePageWidth, at.y + kTitleAreaHeight};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromRect(&title, MONITOR_DEFAULTTONEAREST), &monitor)) return at;
    const RECT& work = monitor.rcWork;
    return KeepTitleAreaOn(at, kWelcomePageWidth, {work.left, work.top, work.right, work.bottom});
}

}  // namespace

// Every show restores the folder the page had at set-up (a folder chosen on
// the custom page is dropped) and fades the page in; coming back from the
// custom page also moves it to where that page was.
LRESULT FirstMainDlg::OnShowWindow(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    const bool fromCustomPage = wParam == kShowFromCustomPage;
    handled = fromCustomPage;  // a system show also gets the dialog manager's default handling
    if (!wParam) return 0;
    memcpy(installManifest.installDir, savedInstallDir, kPathSize);
    LayOutFolderLine();
    Invalidate();
    if (fromCustomPage) {
        leaving = false;  // back from the custom page: the page is in use again
        const PixelPoint at = OnAMonitor(UnpackCustomPagePosition(static_cast<int32_t>(lParam)));
        MoveWindow(at.x, at.y, kWelcomePageWidth, kWelcomePageHeight, true);
        ShowWindow(SW_SHOW);
    }
    fade.Start(hwnd, kFadeInTimer);
    return 0;
}

LRESULT FirstMainDlg::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    AskToQuit();
    return 0;
}

// The page keeps its top-left corner and grows to its full size.
LRESULT FirstMainDlg::OnVerifyPassed(UINT, WPARAM, LPARAM, BOOL&) {
    if (!verifyPage.Verified()) return 0;  // posted by another program
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    MoveWindow(origin.x, origin.y, kWelcomePageWidth, kWelcomePageHeight, true);
    verifyPage.ShowWindow(SW_HIDE);
    ShowControls();
    return 0;
}

// The user confirmed quitting on the verification page: no exit handlers run.
LRESULT FirstMainDlg::OnVerifyQuit(UINT, WPARAM, LPARAM, BOOL&) {
    if (!verifyPage.QuitConfirmed()) return 0;  // posted by another program
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

// Only a window of this session and desktop is taken; the set ignores repeats.
LRESULT FirstMainDlg::OnAddListener(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    if (IsListenerOfThisDesktop(window)) AddProgressListener(window);
    return 0;
}

LRESULT FirstMainDlg::OnRemoveListener(UINT, WPARAM wParam, LPARAM, BOOL&) {
    RemoveProgressListener(reinterpret_cast<HWND>(wParam));
    return 0;
}
