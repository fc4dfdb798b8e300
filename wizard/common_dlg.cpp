#include "wizard/common_dlg.h"

#include "ui/skin_style.h"
#include "ui/window_effects.h"
#include "wizard/message_dialog_layout.h"
#include "wizard/message_dialog_panel.h"

const wchar_t kCommonDialogProperty[] = L"{9EFEECC8-5439-45FA-8698-C0943B25E6E0}";

namespace {

constexpr RECT kMessageLabelRect = {30, 25, 270, 90};  // 240 x 65
constexpr int kMessageFontHeight = -14;

}  // namespace

CCommonDlg::CCommonDlg(const wchar_t* text, int dialogMode) : message(text ? text : L""), mode(dialogMode) {}

// The label may still use the font while the window exists; the modal loop has
// destroyed it by the time the object goes.
CCommonDlg::~CCommonDlg() {
    if (messageFont) DeleteObject(messageFont);
}

void CCommonDlg::CreateMessageLabel() {
    const RECT& r = kMessageLabelRect;
    messageLabel = CreateWindowExW(0, L"STATIC", message.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMessageLabelId)),
                                   appModule.GetModuleInstance(), nullptr);
}

LRESULT CCommonDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    PlaceMessageDialog(hwnd);
    ComposeMessagePanel(hwnd, background);
    CreateMessageLabel();
    CreateDialogButtons(hwnd, CommonDialogButtons(mode), buttons);
    messageFont = CreateSkinFont(kYaHeiFace, kMessageFontHeight);
    ::SendMessageW(messageLabel, WM_SETFONT, reinterpret_cast<WPARAM>(messageFont), TRUE);
    SetPropW(hwnd, kCommonDialogProperty, hwnd);
    return TRUE;
}

// The label paints only its glyphs, over the panel behind it.
LRESULT CCommonDlg::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetBkMode(dc, TRANSPARENT);
    if (::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kMessageLabelId) SetTextColor(dc, kMessageText);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

LRESULT CCommonDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    background.CopyTo(reinterpret_cast<HDC>(wParam));
    return 1;
}

// A press anywhere but on a button (the label takes no mouse input) drags the dialog.
LRESULT CCommonDlg::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    BeginWindowDrag(hwnd, lParam);
    handled = FALSE;
    return 0;
}

// WM_LBUTTONUP with wParam 0 is a button's click notification, lParam its id.
LRESULT CCommonDlg::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (wParam != 0) return 0;
    const int answer = CommonDialogAnswer(mode, static_cast<int>(lParam));
    if (answer != kNoAnswer) {
        RemovePropW(hwnd, kCommonDialogProperty);
        EndDialog(answer);
    }
    return 0;
}
