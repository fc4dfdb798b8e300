#include "ui/pixel_rules.h"

#include <cstring>

#include "tests/check.h"

// Pixels are B, G, R, A.
TEST(PremultipliesWithFloorAndProtectsOpaqueWhiteOnlyWhenKeySafe) {
    struct Case { int line; uint8_t in[4]; bool keySafe; uint8_t out[4]; };
    const Case cases[] = {
        {__LINE__, {255, 255, 255, 255}, false, {255, 255, 255, 255}},  // 255 * 255 / 255 = 255
        {__LINE__, {255, 255, 255, 255}, true, {254, 255, 255, 255}},   // survives the white key
        {__LINE__, {1, 1, 1, 254}, false, {0, 0, 0, 254}},              // floor, not round
        {__LINE__, {200, 100, 50, 0}, true, {0, 0, 0, 0}},              // transparent becomes black
        {__LINE__, {255, 255, 255, 128}, true, {128, 128, 128, 128}},   // half white is no key
        {__LINE__, {254, 255, 255, 255}, true, {254, 255, 255, 255}},   // near white unchanged
        {__LINE__, {255, 255, 254, 255}, true, {255, 255, 254, 255}},   // only pure white is moved
        {__LINE__, {90, 160, 200, 51}, false, {18, 32, 40, 51}},
    };
    for (const Case& c : cases) {
        uint8_t pixel[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        PremultiplyPixel(pixel, c.keySafe);
        CHECK_AT(c.line, std::memcmp(pixel, c.out, 4) == 0);
    }
}

TEST(PremultipliesEveryFrameOfAStripAndLeavesRowPaddingAlone) {
    // Two frames of 2 x 2 side by side, rows padded to 20 bytes.
    uint8_t bits[2 * 20];
    std::memset(bits, 0xAB, sizeof bits);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* pixel = bits + y * 20 + x * 4;
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = x < 2 ? 255 : 0;
        }
    PremultiplyPixels(bits, 4, 2, 20, true);
    for (int y = 0; y < 2; ++y) {
        CHECK(bits[y * 20 + 0] == 254 && bits[y * 20 + 4 + 1] == 255);  // frame 0: opaque white kept visible
        CHECK(bits[y * 20 + 12] == 0 && bits[y * 20 + 14] == 0);        // frame 1: transparent
        CHECK(bits[y * 20 + 16] == 0xAB && bits[y * 20 + 19] == 0xAB);  // padding untouched
    }
}

TEST(BlendsPremultipliedSourceOverDestination) {
    struct Case { int line; uint8_t src, dst, alpha, out; };
    const Case cases[] = {
        {__LINE__, 0, 255, 0, 255},      // transparent pixel shows what is below
        {__LINE__, 37, 200, 255, 37},    // opaque pixel replaces it
        {__LINE__, 64, 255, 128, 191},   // 64 + 255 * 127 / 255
        {__LINE__, 128, 255, 128, 255},  // half-transparent white on the white canvas...
        {__LINE__, 255, 255, 255, 255},
    };
    for (const Case& c : cases) CHECK_AT(c.line, BlendChannel(c.src, c.dst, c.alpha) == c.out);
    // ...is pure white and so is left out by the keyed copy; the key-safe opaque white is not.
    CHECK(IsColourKey(BlendChannel(128, 255, 128), 255, 255));
    CHECK(!IsColourKey(255, 255, 254));
}
