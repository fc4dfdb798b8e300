#pragma once
// Pixel arithmetic of the skin, over plain buffers: premultiplied alpha for
// blending and the white colour key of keyed copies. Pixels are B, G, R, A.

#include <cstdint>

// Straight to premultiplied alpha: each colour channel becomes
// floor(channel * alpha / 255). With keySafe an opaque white result becomes
// (B 254, G 255, R 255), so white artwork survives a copy keyed on pure white.
void PremultiplyPixel(uint8_t* bgra, bool keySafe);

// Premultiplies every pixel of a 32-bit picture; pitch is the byte distance
// from one row start to the next (negative for bottom-up rows is not needed:
// callers pass the first row in memory).
void PremultiplyPixels(uint8_t* bits, int width, int height, int pitch, bool keySafe);

// One colour channel of a source-over blend of a premultiplied source:
// src + dst * (255 - srcAlpha) / 255, rounded down.
uint8_t BlendChannel(uint8_t src, uint8_t dst, uint8_t srcAlpha);

// True when a keyed copy leaves this pixel out (it is exactly white).
bool IsColourKey(uint8_t red, uint8_t green, uint8_t blue);
