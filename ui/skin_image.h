#pragma once
// Skin pictures: resources of type "PNG" numbered 201 to 235 in the program's
// own module (233 is a JPEG and 234 a BMP; the decoder knows them by their bytes).

#include "platform/image.h"

// Loads skin picture `number` into the image, discarding what it held. True when
// the resource was found and read; whether it decoded shows in image.IsNull().
bool LoadSkinImage(CImage& image, int number);

// Straight to premultiplied alpha over the whole picture (every frame of a
// strip). keySafe turns opaque white into (255,255,254) so that it survives a
// copy keyed on white. Pictures without alpha are opaque and left alone.
void PremultiplyAlpha(CImage& image, bool keySafe);
