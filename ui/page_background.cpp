#include "ui/page_background.h"

#include "ui/skin_image.h"
#include "ui/skin_style.h"

namespace {

constexpr int kPageBackground = 201;

// Blends a premultiplied skin picture at its own size; a missing picture is skipped.
void BlendPicture(HDC dc, int number, int x, int y) {
    CImage picture;
    LoadSkinImage(picture, number);
    if (picture.IsNull()) return;
    PremultiplyAlpha(picture, false);
    picture.Draw(dc, x, y, picture.GetWidth(), picture.GetHeight(), 0, 0);
}

void DrawLabel(HDC dc, int height, COLORREF colour, int x, int y, const wchar_t* text) {
    CScopedFont font(dc, kYaHeiFace, height);
    SetTextColor(dc, colour);
    TextOutW(dc, x, y, text, static_cast<int>(wcslen(text)));
}

}  // namespace

LRESULT CPageBackground::OnEraseBackground(HDC dc) {
    if (!composed) Compose(dc);
    BitBlt(dc, 0, 0, width, height, cache.Dc(), 0, 0, SRCCOPY);
    return 1;
}

void CPageBackground::Compose(HDC model) {
    CImage page;
    LoadSkinImage(page, kPageBackground);
    width = page.GetWidth();  // 0 x 0 when the picture is missing: nothing is copied
    height = page.GetHeight();
    cache.Create(model, width, height);
    page.BitBlt(cache.Dc(), 0, 0, width, height, 0, 0);
    SetBkMode(cache.Dc(), TRANSPARENT);
    DrawOverlays(cache.Dc());
    composed = true;
}

void CFirstBkgnd::DrawOverlays(HDC) {}

void CSecondBkgnd::DrawOverlays(HDC dc) {
    BlendPicture(dc, 210, 110, 145);
    DrawLabel(dc, -16, kFolderLabel, 50, 150, L"安装到:");
}

void CThirdBkgnd::DrawOverlays(HDC dc) {
    BlendPicture(dc, 213, 25, 340);
    BlendPicture(dc, 218, 26, 341);
    DrawLabel(dc, -22, kPercentText, 85, 275, L"%");
    DrawLabel(dc, -13, kPercentText, 25, 310, L"正在为您安装凯沃");
}
