#pragma once
// A picture of the whole screen as a 24-bit BMP file, for people to look at
// and for pixel checks of windows that cannot be drawn offscreen (layered
// pages in the middle of a fade).

#include <windows.h>

bool CaptureScreenToBmp(const wchar_t* path);

// The pixel at (x, y) of a BMP written by CaptureScreenToBmp; false when the
// file is missing or the point lies outside it.
bool BmpPixel(const wchar_t* path, int x, int y, COLORREF& colour);
