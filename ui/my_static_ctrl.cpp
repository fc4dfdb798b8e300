#include "ui/my_static_ctrl.h"

#include "platform/surface.h"
#include "ui/skin_style.h"

HWND CMyStaticCtrl::Create(HWND parent, RECT rect, const wchar_t* label, DWORD style, DWORD exStyle, int size,
                           COLORREF colour) {
    if (!CWindowImpl::Create(parent, rect, label, style, exStyle, 0, reinterpret_cast<void*>(colour)))
        return nullptr;
    fontHeight = -size;
    textColour = colour;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    text = label ? label : L"";
    return hwnd;
}

LRESULT CMyStaticCtrl::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    SetBkMode(dc, TRANSPARENT);
    const RECT whole = {0, 0, width, height};
    FillSolid(dc, whole, kFlatGrey);
    {
        CScopedFont font(dc, kYaHeiFace, fontHeight);
        SetTextColor(dc, textColour);
        RECT box = whole;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, 0);
    }
    EndPaint(hwnd, &paint);
    return 0;
}
