#include "ui/normal_image.h"

#include "ui/skin_image.h"
#include "ui/skin_style.h"

void CNormalImage::Compose() {
    HDC windowDc = GetDC(hwnd);
    face.Create(windowDc, width, height);
    face.Fill(kKeyWhite);
    CImage picture;
    LoadSkinImage(picture, imageNumber);
    picture.Draw(face.Dc(), 0, 0, width, height, 0, 0);  // opaque picture: a plain copy
    ReleaseDC(hwnd, windowDc);
}

LRESULT CNormalImage::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    face.KeyedCopyTo(dc);
    EndPaint(hwnd, &paint);
    return 0;
}
