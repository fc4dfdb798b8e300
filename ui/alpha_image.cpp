#include "ui/alpha_image.h"

#include "ui/control_rect.h"
#include "ui/skin_image.h"
#include "ui/skin_style.h"

namespace {

constexpr int kPageBackground = 201;
const wchar_t kFlatPageName[] = L"237237237";

}  // namespace

HWND CAlphaImage::Create(HWND parent, RECT rect, const wchar_t* windowName, DWORD style, DWORD exStyle, int id,
                         int number) {
    if (!CWindowImpl::Create(parent, rect, windowName, style, exStyle, id, reinterpret_cast<void*>(number)))
        return nullptr;
    flat = windowName && lstrcmpW(windowName, kFlatPageName) == 0;
    imageNumber = number;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    ComposeFace();
    return hwnd;
}

void CAlphaImage::ComposeFace() {
    HDC windowDc = GetDC(hwnd);
    const RECT place = RectInParent(hwnd);
    face.Create(windowDc, width, height);
    if (flat) {
        face.Fill(kFlatGrey);
    } else {
        LoadSkinImage(background, kPageBackground);
        background.BitBlt(face.Dc(), 0, 0, width, height, place.left, place.top);
    }
    LoadSkinImage(picture, imageNumber);
    // A picture smaller than the control is not blended: the source would leave it.
    if (!picture.IsNull() && picture.GetWidth() >= width && picture.GetHeight() >= height) {
        PremultiplyAlpha(picture, false);
        picture.Draw(face.Dc(), 0, 0, width, height, 0, 0);
    }
    ReleaseDC(hwnd, windowDc);
}

LRESULT CAlphaImage::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    face.CopyTo(dc);
    EndPaint(hwnd, &paint);
    return 0;
}
