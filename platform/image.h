#pragma once
// A decoded picture held in a device-independent bitmap: 32 bits per pixel
// (B, G, R, A) for pictures with transparency, 24 bits (B, G, R) otherwise.
// Rows are top-down; a pixel is at row start plus column times bytes per pixel.
// The image owns its pixels; an image that failed to load holds none.

#include <windows.h>

#include <cstdint>

class CImage {
public:
    CImage();
    ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // Discards any pixels held, then decodes the bytes (PNG, JPEG or BMP).
    bool LoadFromBytes(const void* bytes, size_t size);
    void Destroy();

    bool IsNull() const { return bitmap == nullptr; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetBPP() const { return bitsPerPixel; }
    int GetPitch() const { return pitch; }
    bool HasAlpha() const { return hasAlpha; }
    uint8_t* GetBits() { return bits; }
    const uint8_t* GetPixelAddress(int x, int y) const { return bits + y * pitch + x * (bitsPerPixel / 8); }

    // The picture's own draw: per-pixel alpha blend (source taken as
    // premultiplied) when it has alpha, otherwise an opaque copy.
    void Draw(HDC target, int x, int y, int w, int h, int sourceX, int sourceY) const;
    // Opaque copy of a rectangle of the picture.
    void BitBlt(HDC target, int x, int y, int w, int h, int sourceX, int sourceY) const;

private:
    HBITMAP bitmap = nullptr;
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int pitch = 0;
    bool hasAlpha = false;
};
