#include "wizard/third_main_dlg.h"

#include <cstdlib>

#include "engine/install_worker.h"
#include "manifest/install_manifest.h"
#include "platform/session_end.h"
#include "ui/skin_image.h"
#include "wizard/finish_dlg.h"
#include "wizard/program_icon.h"
#include "wizard/progress_listeners.h"
#include "wizard/setup_dlg.h"
#include "wizard/wizard_messages.h"

namespace {

constexpr int kPageWidth = 550;
constexpr int kPageHeight = 400;
constexpr int kFillPicture = 219;
constexpr int kEndCapPicture = 220;
constexpr int kFirstHeadPicture = 221;  // 221, 222, 223: the head's frames
constexpr int kPictureControlId = 1000;
// The worker may create the desktop shortcuts when the user chose them.
constexpr int32_t kWorkerParam = 1;
constexpr int kOneButton = 0;
constexpr int kUnfinishedExitCode = 1;
constexpr int kAbandonedProgress = -100;  // the listeners' notice of an install that did not finish
constexpr wchar_t kDamagedInstallerMessage[] = L"安装程序已损坏\n请重新下载安装程序";
constexpr wchar_t kUnfinishedInstallMessage[] = L"安装未完成\n请检查磁盘空间后重新安装";
// The page's own words, shown by Windows beside the installer while it holds off the end of the session.
constexpr wchar_t kInstallingReason[] = L"正在为您安装凯沃";

// Copies a skin picture onto a new surface of the given size; a missing
// picture leaves the surface black, which the pace does not depend on.
void LoadPictureSurface(HDC model, int number, int width, int height, CSurface& surface) {
    surface.Create(model, width, height);
    CImage picture;
    LoadSkinImage(picture, number);
    if (!picture.IsNull()) picture.BitBlt(surface.Dc(), 0, 0, width, height, 0, 0);
}

// The worker of the wizard's install; the question is asked only by a build
// that forces the silent install.
void StartWizardInstall(int32_t workerParam) { StartInstallWorker(workerParam, AskForShortcuts); }

}  // namespace

ThirdMainDlg::ThirdMainDlg(const wchar_t* refusedFolderMessage)
    : startWorker(StartWizardInstall), refusedFolderMessage(refusedFolderMessage) {}

ThirdMainDlg::ThirdMainDlg(WorkerStarter startWorker, const wchar_t* refusedFolderMessage)
    : startWorker(startWorker), refusedFolderMessage(refusedFolderMessage) {}

const wchar_t* ThirdMainDlg::StopMessage(InstallStop reason) const {
    switch (reason) {
        case InstallStop::RefusedFolder: return refusedFolderMessage;
        case InstallStop::DamagedPayload: return kDamagedInstallerMessage;
        default: return kUnfinishedInstallMessage;
    }
}

void ThirdMainDlg::PlacePage() {
    MoveWindow(0, 0, kPageWidth, kPageHeight, true);
    AddLayeredStyle(hwnd);  // invisible until the fade-in sets an alpha
    AddAppWindowStyle(hwnd);  // its owner, the page that opened it, is hidden
    CentreWindow(hwnd);
    SetProgramIcons(hwnd);
}

void ThirdMainDlg::LoadBarPictures() {
    HDC windowDc = GetDC(hwnd);
    for (int frame = 0; frame < kHeadFrames; ++frame)
        LoadPictureSurface(windowDc, kFirstHeadPicture + frame, kHeadWidth, kBarHeight, heads[frame]);
    LoadPictureSurface(windowDc, kFillPicture, 1, kBarHeight, fillSlice);
    ReleaseDC(hwnd, windowDc);
}

void ThirdMainDlg::CreateControls() {
    const DWORD shown = WS_CHILD | WS_VISIBLE;
    logo.Create(hwnd, {13, 13, 233, 48}, L"LOGO", shown, 0, kPictureControlId, 202);
    banner.Create(hwnd, {30, 100, 500, 270}, L"LOGO", shown, 0, kPictureControlId, 226);
    endCap.Create(hwnd, {519, 341, 524, 354}, L"progress", WS_CHILD, 0, kPictureControlId);
    endCap.SetPicture(kEndCapPicture, 5, kBarHeight);
    endCap.Compose();
    percent.Create(hwnd, {25, 270, 82, 310}, L"percentStatic", shown, 0, 0);
}

LRESULT ThirdMainDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    PlacePage();
    LoadBarPictures();
    CreateControls();
    percent.SetPercent(0);
    NotifyProgressListeners(0);
    HoldSessionEnd(hwnd, kInstallingReason);  // until the worker is done
    startWorker(kWorkerParam);
    pace = ProgressPace();
    return TRUE;
}

// The strip is drawn straight onto the window, on every tick and on repaint.
void ThirdMainDlg::DrawBar() {
    const BarShape shape = ShapeOfBar(pace.barEnd);
    HDC dc = GetDC(hwnd);
    StretchBlt(dc, kBarLeft, kBarTop, shape.fillWidth, kBarHeight, fillSlice.Dc(), 0, 0, 1, kBarHeight, SRCCOPY);
    if (shape.head)
        BitBlt(dc, pace.barEnd, kBarTop, kHeadWidth, kBarHeight, heads[pace.headFrame].Dc(), 0, 0, SRCCOPY);
    ReleaseDC(hwnd, dc);
}

LRESULT ThirdMainDlg::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    DrawBar();
    EndPaint(hwnd, &paint);
    return 0;
}

// The fade-in starts when the modal loop shows the page; the page is never hidden.
LRESULT ThirdMainDlg::OnShowWindow(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam) fade.Start(hwnd, kFadeInTimer, kPageFadeInterval);
    return 0;
}

// installDone is read without a lock: the worker writes it once, as its last act.
void ThirdMainDlg::OnProgressTick() {
    if (installDone) ReleaseSessionEnd();
    // An install that stopped before it could finish, or refused its folder,
    // is told to the listeners and the user, and the process ends there: no
    // finish page, no client.
    if (installDone && InstallStopReason() != InstallStop::None) {
        KillTimer(kProgressTimer);
        JoinInstallWorker();
        NotifyProgressListeners(kAbandonedProgress);
        ShowWizardMessage(StopMessage(InstallStopReason()), kOneButton);
        std::exit(kUnfinishedExitCode);
    }
    const ProgressTick tick = AdvanceProgress(pace, installDone);
    // The completion tick reports its own percentage too, before the completion's 100.
    if (tick.percent != kNoPercent) {
        NotifyProgressListeners(tick.percent);
        percent.SetPercent(tick.percent);
    }
    if (tick.completed) {
        Complete();
        return;
    }
    DrawBar();
}

void ThirdMainDlg::Complete() {
    endCap.ShowWindow(SW_SHOW);
    DrawBar();
    NotifyProgressListeners(100);
    percent.SetPercent(100);
    KillTimer(kProgressTimer);
    fade.Start(hwnd, kFadeOutTimer, kPageFadeInterval);
    DrawBar();
}

// Opened over this page, now at alpha 0; the finish notice ends the process
// from its own timer, so the modal call does not return. The worker ended
// long before (installDone is its last act); joining it here keeps its thread
// exit from racing the process exit, which under Wine could otherwise decide
// the exit code, and tells whether it installed at all.
void ThirdMainDlg::OpenFinishPage() {
    CFinishDlg finish(JoinInstallWorker());
    finish.DoModal(GetActiveWindow());
}

LRESULT ThirdMainDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    switch (wParam) {
    case kProgressTimer:
        OnProgressTick();
        break;
    case kFadeInTimer:
        if (fade.Step(hwnd, kPageFadeIn)) {
            KillTimer(kFadeInTimer);
            SetTimer(kProgressTimer, kProgressInterval);
        }
        break;
    case kFadeOutTimer:
        if (fade.Step(hwnd, kPageFadeOut)) {
            KillTimer(kFadeOutTimer);
            OpenFinishPage();
        }
        break;
    default:
        handled = FALSE;
    }
    return 0;
}

// A press anywhere but on a control drags the page.
LRESULT ThirdMainDlg::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    BeginWindowDrag(hwnd, lParam);
    handled = FALSE;
    return 0;
}

LRESULT ThirdMainDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    return background.OnEraseBackground(reinterpret_cast<HDC>(wParam));
}
