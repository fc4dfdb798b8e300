#pragma once
// Fonts and colours of the skin. A font is made for one composing step and
// deleted after it.

#include <windows.h>

extern const wchar_t kYaHeiFace[];   // "微软雅黑", every skin text but one
extern const wchar_t kSimSunFace[];  // "宋体", the refresh link

// A font whose character height is `height` pixels (given negative, as the skin does).
HFONT CreateSkinFont(const wchar_t* face, int height);

constexpr COLORREF kKeyWhite = RGB(255, 255, 255);
constexpr COLORREF kFlatGrey = RGB(237, 237, 237);         // the web page dialog and its controls
constexpr COLORREF kDarkCanvas = RGB(17, 30, 38);          // the post-install dialog's check box
constexpr COLORREF kDarkLabel = RGB(240, 240, 240);
constexpr COLORREF kCheckLabel = RGB(0, 0, 0);
constexpr COLORREF kMessageText = RGB(13, 150, 13);
constexpr COLORREF kPercentText = RGB(200, 225, 200);
constexpr COLORREF kFolderLabel = RGB(41, 57, 85);
constexpr COLORREF kLicenceLink = RGB(90, 160, 90);
constexpr COLORREF kRefreshLink = RGB(17, 156, 58);
constexpr COLORREF kStatusText = RGB(113, 113, 113);

// Holds a font selected into a context for one composing step and deletes it
// after. Where a caller wants the font to stay with a surface it keeps it instead.
class CScopedFont {
public:
    CScopedFont(HDC dc, const wchar_t* face, int height);
    ~CScopedFont();
    CScopedFont(const CScopedFont&) = delete;
    CScopedFont& operator=(const CScopedFont&) = delete;
    HFONT Font() const { return font; }

private:
    HDC dc;
    HFONT font;
    HGDIOBJ old;
};
