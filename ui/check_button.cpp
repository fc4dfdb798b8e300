#include "ui/check_button.h"

#include "ui/skin_image.h"
#include "ui/skin_style.h"

namespace {

constexpr int kTickPicture = 208;
constexpr int kTickSize = 13;
constexpr int kLabelX = 17;

}  // namespace

// Black text on opaque white glyph cells; the white key then removes the cells.
const CheckBoxLook CCheckButton::kLook = {kKeyWhite, 1, kCheckLabel, false, true};
// Light text straight on the dark canvas, painted opaque.
const CheckBoxLook CCheckButton2::kLook = {kDarkCanvas, 3, kDarkLabel, true, false};

void ComposeCheckBoxFaces(HWND window, CSurface (&faces)[2], int width, int height, const wchar_t* label,
                          const CheckBoxLook& look) {
    HDC windowDc = GetDC(window);
    CImage ticks;
    LoadSkinImage(ticks, kTickPicture);
    for (int state = 0; state < 2; ++state) {
        CSurface& face = faces[state];
        face.Create(windowDc, width, height);
        face.Fill(look.canvas);
        // The picture is opaque, so this is a plain copy of one frame.
        ticks.Draw(face.Dc(), 0, look.tickTop, kTickSize, kTickSize, state * kTickSize, 0);
        CScopedFont font(face.Dc(), kYaHeiFace, -12);
        if (look.transparentText) SetBkMode(face.Dc(), TRANSPARENT);
        SetTextColor(face.Dc(), look.text);
        TextOutW(face.Dc(), kLabelX, 0, label, static_cast<int>(wcslen(label)));
    }
    ReleaseDC(window, windowDc);
}
