#include "ui/skin_image.h"

#include "ui/pixel_rules.h"

bool LoadSkinImage(CImage& image, int number) {
    image.Destroy();
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(number), L"PNG");
    if (!resource) return false;
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return false;
    image.LoadFromBytes(bytes, SizeofResource(module, resource));  // a decode failure leaves it empty
    return true;
}

void PremultiplyAlpha(CImage& image, bool keySafe) {
    if (image.IsNull() || !image.HasAlpha()) return;
    PremultiplyPixels(image.GetBits(), image.GetWidth(), image.GetHeight(), image.GetPitch(), keySafe);
}
