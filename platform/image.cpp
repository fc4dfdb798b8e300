#include "platform/image.h"

#include <cstring>

#include "platform/gdiplus_decoder.h"

namespace {

// Selects the picture into a memory context for one drawing call.
class SelectedBitmap {
public:
    SelectedBitmap(HDC model, HBITMAP bitmap) : dc(CreateCompatibleDC(model)) {
        old = SelectObject(dc, bitmap);
    }
    ~SelectedBitmap() {
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    HDC dc;

private:
    HGDIOBJ old;
};

}  // namespace

CImage::CImage() { AddImageObject(); }

CImage::~CImage() {
    Destroy();
    ReleaseImageObject();
}

void CImage::Destroy() {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
    bits = nullptr;
    width = height = bitsPerPixel = pitch = 0;
    hasAlpha = false;
}

bool CImage::LoadFromBytes(const void* bytes, size_t size) {
    Destroy();
    DecodedPicture picture;
    if (!DecodePicture(bytes, size, picture)) return false;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(picture.hasAlpha ? 32 : 24);
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap) return false;
    bits = static_cast<uint8_t*>(pixels);
    width = picture.width;
    height = picture.height;
    bitsPerPixel = picture.hasAlpha ? 32 : 24;
    pitch = picture.pitch;  // the decoder pads rows to 4 bytes, as a DIB does
    hasAlpha = picture.hasAlpha;
    std::memcpy(bits, picture.rows.data(), picture.rows.size());
    GdiFlush();
    return true;
}

void CImage::Draw(HDC target, int x, int y, int w, int h, int sourceX, int sourceY) const {
    if (!bitmap) return;
    GdiFlush();
    SelectedBitmap source(target, bitmap);
    if (hasAlpha) {
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(target, x, y, w, h, source.dc, sourceX, sourceY, w, h, blend);
    } else {
        StretchBlt(target, x, y, w, h, source.dc, sourceX, sourceY, w, h, SRCCOPY);
    }
}

void CImage::BitBlt(HDC target, int x, int y, int w, int h, int sourceX, int sourceY) const {
    if (!bitmap) return;
    GdiFlush();
    SelectedBitmap source(target, bitmap);
    ::BitBlt(target, x, y, w, h, source.dc, sourceX, sourceY, SRCCOPY);
}
