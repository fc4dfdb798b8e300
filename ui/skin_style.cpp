#include "ui/skin_style.h"

const wchar_t kYaHeiFace[] = L"微软雅黑";
const wchar_t kSimSunFace[] = L"宋体";

HFONT CreateSkinFont(const wchar_t* face, int height) {
    return CreateFontW(height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

CScopedFont::CScopedFont(HDC target, const wchar_t* face, int height)
    : dc(target), font(CreateSkinFont(face, height)), old(SelectObject(target, font)) {}

CScopedFont::~CScopedFont() {
    SelectObject(dc, old);
    DeleteObject(font);
}
