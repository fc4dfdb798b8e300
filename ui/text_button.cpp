#include "ui/text_button.h"

#include "ui/skin_style.h"

const TextLinkLook CTextButton::kLook = {kKeyWhite, kYaHeiFace, kLicenceLink, L"许可协议"};
// The grey canvas is not the key, so it stays; only the white glyph cells go.
const TextLinkLook CMyNormalTextButton::kLook = {kFlatGrey, kSimSunFace, kRefreshLink, L"刷新"};

void ComposeTextLinkFace(HWND window, CSurface& face, int width, int height, const TextLinkLook& look) {
    HDC windowDc = GetDC(window);
    face.Create(windowDc, width, height);
    face.Fill(look.canvas);
    CScopedFont font(face.Dc(), look.face, -12);
    SetTextColor(face.Dc(), look.text);  // opaque text background, white by default
    TextOutW(face.Dc(), 0, 0, look.caption, static_cast<int>(wcslen(look.caption)));
    ReleaseDC(window, windowDc);
}
