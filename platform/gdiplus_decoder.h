#pragma once
// Picture decoding through GDI+, which is loaded at run time from the system
// folder (never a static import, so a planted copy next to the program cannot
// load). GDI+ is started before the first decode and shut down after the last
// image object is gone; the image class counts its objects here.

#include <windows.h>

#include <cstdint>
#include <vector>

struct DecodedPicture {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;     // an alpha channel, or a palette with transparent entries
    std::vector<uint8_t> rows;  // top-down; B, G, R, A with straight alpha, or B, G, R when opaque
    int pitch = 0;              // bytes per row in `rows`
};

// Decodes PNG, JPEG or BMP bytes; false (and an empty picture) when GDI+ is
// missing or the bytes are not a picture.
bool DecodePicture(const void* bytes, size_t size, DecodedPicture& picture);

// Live image objects, so that GDI+ can be shut down after the last one.
void AddImageObject();
void ReleaseImageObject();
