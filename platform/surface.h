#pragma once
// An offscreen drawing surface: a memory context with its own bitmap selected
// in, compatible with a window's context. A new surface is black. The surface
// frees the bitmap first, then the context.

#include <windows.h>

class CSurface {
public:
    CSurface() = default;
    ~CSurface() { Free(); }
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    bool Create(HDC model, int width, int height);
    HDC Dc() const { return dc; }
    int Width() const { return width; }
    int Height() const { return height; }

    void Fill(COLORREF colour);
    void CopyTo(HDC target) const;     // opaque
    void KeyedCopyTo(HDC target) const;  // every pixel but pure white

private:
    void Free();
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    int width = 0;
    int height = 0;
};

// Fills a rectangle with one colour, restoring the context's background colour after.
void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
