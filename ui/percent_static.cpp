#include "ui/percent_static.h"

#include <strsafe.h>

#include "ui/control_rect.h"
#include "ui/percent_layout.h"
#include "ui/skin_image.h"
#include "ui/skin_style.h"

namespace {

constexpr int kPageBackground = 201;

}  // namespace

CPercentStatic::~CPercentStatic() {
    // The surface goes first (its destructor runs after this body), so deselect the font here.
    if (face.Dc()) SelectObject(face.Dc(), GetStockObject(SYSTEM_FONT));
    if (digitsFont) DeleteObject(digitsFont);
}

LRESULT CPercentStatic::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    HDC windowDc = GetDC(hwnd);
    const RECT client = GetClientRect();
    width = client.right;
    height = client.bottom;
    position = RectInParent(hwnd);
    face.Create(windowDc, width, height);
    LoadSkinImage(background, kPageBackground);
    // The font stays with the face for the control's life.
    digitsFont = CreateSkinFont(kYaHeiFace, -30);
    SelectObject(face.Dc(), digitsFont);
    SetBkMode(face.Dc(), TRANSPARENT);
    SetTextColor(face.Dc(), kPercentText);
    ReleaseDC(hwnd, windowDc);
    return 0;
}

void CPercentStatic::SetPercent(int value) {
    StringCchPrintfW(text, ARRAYSIZE(text), L"%d", value);
    background.BitBlt(face.Dc(), 0, 0, width, height, position.left, position.top);  // wipes the old digits
    TextOutW(face.Dc(), PercentTextX(value), 0, text, static_cast<int>(wcslen(text)));
    HDC dc = GetDC(hwnd);
    face.CopyTo(dc);
    ReleaseDC(hwnd, dc);
}

LRESULT CPercentStatic::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    face.CopyTo(dc);
    EndPaint(hwnd, &paint);
    return 0;
}
