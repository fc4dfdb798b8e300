#include "wizard/quit_dlg.h"

#include "engine/child_programs.h"
#include "manifest/install_manifest.h"
#include "ui/skin_style.h"
#include "ui/window_effects.h"
#include "wizard/message_dialog_layout.h"
#include "wizard/message_dialog_panel.h"

namespace {

constexpr wchar_t kQuestion[] = L"您确定取消安装凯沃吗？";
constexpr int kQuestionX = 70;
constexpr int kQuestionY = 40;
constexpr int kQuestionFontHeight = -14;

}  // namespace

// The question is part of the background: drawn once, copied on every erase.
void CQuitDlg::DrawQuestion() {
    HDC dc = background.Dc();
    CScopedFont font(dc, kYaHeiFace, kQuestionFontHeight);
    SetTextColor(dc, kMessageText);
    TextOutW(dc, kQuestionX, kQuestionY, kQuestion, static_cast<int>(wcslen(kQuestion)));
}

LRESULT CQuitDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    PlaceMessageDialog(hwnd);
    ComposeMessagePanel(hwnd, background);
    DrawQuestion();
    CreateDialogButtons(hwnd, QuitDialogButtons(), buttons);
    return TRUE;
}

LRESULT CQuitDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    background.CopyTo(reinterpret_cast<HDC>(wParam));
    return 1;
}

// A press anywhere but on a button drags the dialog.
LRESULT CQuitDlg::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    BeginWindowDrag(hwnd, lParam);
    handled = FALSE;
    return 0;
}

// WM_LBUTTONUP with wParam 0 is a button's click notification, lParam its id.
// The cancel is reported before the dialog ends, so the caller may end the
// process right after; the report waits for the reporter for 1000 ms at most.
LRESULT CQuitDlg::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (wParam != 0) return 0;
    const int answer = QuitDialogAnswer(static_cast<int>(lParam));
    if (answer == kQuitConfirmed) ReportInstallEvent(installManifest.cancelInstallEvent, "Ver");
    if (answer != kNoAnswer) EndDialog(answer);
    return 0;
}
