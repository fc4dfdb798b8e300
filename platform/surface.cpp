#include "platform/surface.h"

bool CSurface::Create(HDC model, int surfaceWidth, int surfaceHeight) {
    Free();
    dc = CreateCompatibleDC(model);
    bitmap = CreateCompatibleBitmap(model, surfaceWidth, surfaceHeight);
    if (dc && bitmap) oldBitmap = SelectObject(dc, bitmap);
    width = surfaceWidth;
    height = surfaceHeight;
    return dc && bitmap;
}

void CSurface::Fill(COLORREF colour) {
    const RECT whole = {0, 0, width, height};
    FillSolid(dc, whole, colour);
}

void CSurface::CopyTo(HDC target) const { BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY); }

void CSurface::KeyedCopyTo(HDC target) const {
    GdiTransparentBlt(target, 0, 0, width, height, dc, 0, 0, width, height, RGB(255, 255, 255));
}

void CSurface::Free() {
    if (oldBitmap) SelectObject(dc, oldBitmap);  // a selected bitmap cannot be deleted
    if (bitmap) DeleteObject(bitmap);            // bitmap first,
    if (dc) DeleteDC(dc);                        // then the context
    dc = nullptr;
    bitmap = nullptr;
    oldBitmap = nullptr;
    width = height = 0;
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    const COLORREF old = SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, L"", 0, nullptr);
    SetBkColor(dc, old);
}
