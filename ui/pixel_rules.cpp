#include "ui/pixel_rules.h"

void PremultiplyPixel(uint8_t* bgra, bool keySafe) {
    const unsigned alpha = bgra[3];
    for (int channel = 0; channel < 3; ++channel) bgra[channel] = static_cast<uint8_t>(bgra[channel] * alpha / 255);
    if (keySafe && bgra[0] == 255 && bgra[1] == 255 && bgra[2] == 255) bgra[0] = 254;
}

void PremultiplyPixels(uint8_t* bits, int width, int height, int pitch, bool keySafe) {
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bits + static_cast<long>(y) * pitch;
        for (int x = 0; x < width; ++x) PremultiplyPixel(row + x * 4, keySafe);
    }
}

uint8_t BlendChannel(uint8_t src, uint8_t dst, uint8_t srcAlpha) {
    const unsigned value = src + dst * (255u - srcAlpha) / 255u;
    return static_cast<uint8_t>(value > 255 ? 255 : value);
}

bool IsColourKey(uint8_t red, uint8_t green, uint8_t blue) { return red == 255 && green == 255 && blue == 255; }
