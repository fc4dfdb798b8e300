#include "wizard/finish_dlg.h"

#include <cstdlib>

#include "engine/child_programs.h"
#include "manifest/install_manifest.h"
#include "ui/skin_image.h"
#include "wizard/program_icon.h"

namespace {

constexpr int kNoticePicture = 225;
constexpr int kNoticeWidth = 306;
constexpr int kNoticeHeight = 93;

}  // namespace

// The picture is blended as it is, not premultiplied. A missing picture
// leaves the surface black: the notice then fades as a plain rectangle.
void CFinishDlg::ComposeBackground() {
    CImage picture;
    LoadSkinImage(picture, kNoticePicture);
    HDC windowDc = GetDC(hwnd);
    background.Create(windowDc, kNoticeWidth, kNoticeHeight);
    ReleaseDC(hwnd, windowDc);
    SetBkMode(background.Dc(), TRANSPARENT);
    if (!picture.IsNull()) picture.Draw(background.Dc(), 0, 0, picture.GetWidth(), picture.GetHeight(), 0, 0);
}

LRESULT CFinishDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    MoveWindow(0, 0, kNoticeWidth, kNoticeHeight, true);
    AddLayeredStyle(hwnd);    // invisible until the fade-in sets an alpha
    AddAppWindowStyle(hwnd);  // its owner, the progress page, has faded out
    CentreWindow(hwnd);       // over the owner, or mid-screen when it is minimised
    SetCutCornerRegion(hwnd, kFinishNoticeOutline);
    ComposeBackground();
    SetProgramIcons(hwnd);
    return TRUE;
}

LRESULT CFinishDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    background.CopyTo(reinterpret_cast<HDC>(wParam));
    return 1;
}

LRESULT CFinishDlg::OnShowWindow(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam) fade.Start(hwnd, kFadeInTimer, kToastFadeInInterval);
    return 1;
}

// The client is started only once the notice is gone, and only from a folder
// the worker installed into: as the command line does, a refused folder
// starts nothing.
void CFinishDlg::Finish() {
    ShowWindow(SW_HIDE);
    if (installed && installManifest.launchAfterInstall) LaunchClient(L"kelvor.exe");
    std::exit(0);
}

LRESULT CFinishDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam == kFadeInTimer) {
        if (fade.Step(hwnd, kToastFadeIn)) {
            KillTimer(kFadeInTimer);
            fade.Start(hwnd, kFadeOutTimer, kToastFadeOutInterval);
        }
    } else if (wParam == kFadeOutTimer) {
        // The hold sleeps on this thread: the notice stays at 153 and the
        // wizard's other windows on the thread wait with it.
        if (fade.Counter() == 0) Sleep(kToastHoldMilliseconds);
        if (fade.Step(hwnd, kToastFadeOut)) Finish();
    } else {
        handled = FALSE;
    }
    return 0;
}
