#include "ui/png_button.h"

#include "ui/click_notification.h"
#include "ui/skin_image.h"
#include "ui/skin_style.h"

HWND CPngButton::Create(HWND parent, RECT rect, const wchar_t* windowName, DWORD style, DWORD exStyle, int id,
                        int number) {
    if (!CWindowImpl::Create(parent, rect, windowName, style, exStyle, id, reinterpret_cast<void*>(number)))
        return nullptr;
    controlId = id;
    imageNumber = number;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    ComposeFaces();
    // Hover after resting 1 ms, and the leave, on this window.
    tracking = {sizeof(tracking), TME_HOVER | TME_LEAVE, hwnd, 1};
    state = 0;
    return hwnd;
}

void CPngButton::ComposeFaces() {
    HDC windowDc = GetDC(hwnd);
    for (CSurface& face : faces) {
        face.Create(windowDc, width, height);
        face.Fill(kKeyWhite);
    }
    CImage strip;
    LoadSkinImage(strip, imageNumber);
    if (!strip.IsNull()) {  // a missing picture leaves a white face: invisible, still clickable
        PremultiplyAlpha(strip, true);
        strip.Draw(faces[0].Dc(), 0, 0, width, height, 0, 0);
        strip.Draw(faces[1].Dc(), 0, 0, width, height, width, 0);
    }
    ReleaseDC(hwnd, windowDc);
}

void CPngButton::PaintFace(HDC dc) const { faces[state == 1 ? 1 : 0].KeyedCopyTo(dc); }

void CPngButton::SetState(int newState) {
    state = newState;
    HDC dc = GetDC(hwnd);
    PaintFace(dc);
    ReleaseDC(hwnd, dc);
}

LRESULT CPngButton::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    TrackMouseEvent(&tracking);
    return 0;
}

LRESULT CPngButton::OnMouseHover(UINT, WPARAM, LPARAM, BOOL&) {
    SetState(1);
    return 0;
}

LRESULT CPngButton::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    SetState(0);
    return 0;
}

// A pressed button shows its normal frame until the release.
LRESULT CPngButton::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
    SetState(0);
    return 0;
}

LRESULT CPngButton::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
    SetState(1);
    PostClickNotification(hwnd, controlId);
    return 0;
}

LRESULT CPngButton::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    PaintFace(dc);
    EndPaint(hwnd, &paint);
    return 0;
}
