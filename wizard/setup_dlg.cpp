#include "wizard/setup_dlg.h"

#include "platform/image.h"
#include "ui/skin_image.h"
#include "ui/window_effects.h"
#include "wizard/program_icon.h"

const wchar_t kSetupDialogMutexName[] = L"mutext_kvqkv_installer_installed_wnd_09nx!#0iwx";

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kBackgroundImage = 233;  // JPEG, 400 x 300
constexpr int kStartImage = 234;
constexpr int kCloseImage = 235;
constexpr RECT kCloseRect = {370, 1, 399, 30};
constexpr RECT kStartRect = {127, 200, 273, 246};
constexpr RECT kBoxRect = {116, 260, 289, 276};
constexpr wchar_t kBoxLabel[] = L"生成桌面图标和任务栏图标";
constexpr DWORD kControlStyle = WS_CHILD | WS_VISIBLE | SS_NOTIFY;

constexpr INT_PTR kCreateShortcuts = 6;  // IDYES
constexpr INT_PTR kNoShortcuts = 7;      // IDNO

}  // namespace

bool AskForShortcuts() {
    CSetupDlg question;
    return question.DoModal(GetActiveWindow()) == kCreateShortcuts;
}

// A dialog ended by other means than its own answer still lets the mutex go.
CSetupDlg::~CSetupDlg() { CloseMutex(); }

void CSetupDlg::CloseMutex() {
    if (mutex) CloseHandle(mutex);
    mutex = nullptr;
}

void CSetupDlg::CreateControls() {
    closeButton.Create(hwnd, kCloseRect, L"closeButton", kControlStyle, 0, kSetupCloseButtonId, kCloseImage);
    startButton.Create(hwnd, kStartRect, L"startButton", kControlStyle, 0, kSetupStartButtonId, kStartImage);
    shortcutBox.Create(hwnd, kBoxRect, L"autorun", kControlStyle, 0, kSetupShortcutBoxId, kBoxLabel);
}

// The box decides the answer, not the button that was pressed.
void CSetupDlg::EndWithBoxAnswer() {
    EndDialog(shortcutBox.State() == 1 ? kCreateShortcuts : kNoShortcuts);
    CloseMutex();
}

// Ownerless (a worker thread has no active window), so centring falls back to
// the work area of the nearest monitor. The mutex is not taken: a second
// dialog shares the name and the object lives while any dialog holds it.
LRESULT CSetupDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    ::MoveWindow(hwnd, 0, 0, kWidth, kHeight, FALSE);
    CentreWindow(hwnd);
    SetProgramIcons(hwnd);
    CreateControls();
    mutex = CreateMutexW(nullptr, FALSE, kSetupDialogMutexName);
    return TRUE;
}

// Decoded anew on every erase; a missing picture draws nothing.
LRESULT CSetupDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    CImage picture;
    LoadSkinImage(picture, kBackgroundImage);
    if (!picture.IsNull()) picture.BitBlt(reinterpret_cast<HDC>(wParam), 0, 0, kWidth, kHeight, 0, 0);
    return 1;
}

LRESULT CSetupDlg::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    BeginWindowDrag(hwnd, lParam);
    handled = FALSE;
    return 0;
}

// WM_LBUTTONUP with wParam 0 is a control's click notification, lParam its id.
// The box's own notification (2009) only reports a toggle and ends nothing.
LRESULT CSetupDlg::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (wParam != 0 || (lParam != kSetupStartButtonId && lParam != kSetupCloseButtonId)) {
        handled = FALSE;
        return 0;
    }
    EndWithBoxAnswer();
    return 0;
}

LRESULT CSetupDlg::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    EndWithBoxAnswer();
    return 0;
}
