#include "platform/gdiplus_decoder.h"

#include <objidl.h>

#include <cstring>
#include <mutex>

#include "platform/dll_search.h"

namespace {

// The few flat GDI+ entry points the decoder needs, declared here so that no
// GDI+ header or import library is involved.
struct GdiplusStartupInput {
    UINT32 version = 1;
    void* debugEventCallback = nullptr;
    BOOL suppressBackgroundThread = FALSE;
    BOOL suppressExternalCodecs = FALSE;
};
struct GdiplusRect {
    INT x, y, width, height;
};
struct GdiplusBitmapData {
    UINT width, height;
    INT stride;
    INT pixelFormat;
    void* scan0;
    UINT_PTR reserved;
};
struct GdiplusPalette {
    UINT flags;
    UINT count;
    UINT32 entries[1];
};

constexpr INT kPixelFormatIndexed = 0x00010000;
constexpr INT kPixelFormatAlpha = 0x00040000;
constexpr INT kPixelFormat24bppRGB = 0x00021808;
constexpr INT kPixelFormat32bppARGB = 0x0026200A;
constexpr UINT kImageFlagsHasAlpha = 0x0002;
constexpr UINT kPaletteFlagsHasAlpha = 0x0001;
constexpr UINT kImageLockModeRead = 1;

using Status = int;
struct Api {
    Status(WINAPI* startup)(ULONG_PTR*, const GdiplusStartupInput*, void*);
    void(WINAPI* shutdown)(ULONG_PTR);
    Status(WINAPI* createFromStream)(IStream*, void**);
    Status(WINAPI* disposeImage)(void*);
    Status(WINAPI* getWidth)(void*, UINT*);
    Status(WINAPI* getHeight)(void*, UINT*);
    Status(WINAPI* getPixelFormat)(void*, INT*);
    Status(WINAPI* getFlags)(void*, UINT*);
    Status(WINAPI* getPaletteSize)(void*, INT*);
    Status(WINAPI* getPalette)(void*, GdiplusPalette*, INT);
    Status(WINAPI* lockBits)(void*, const GdiplusRect*, UINT, INT, GdiplusBitmapData*);
    Status(WINAPI* unlockBits)(void*, GdiplusBitmapData*);
};

std::mutex decoderLock;
HMODULE library = nullptr;
Api api = {};
ULONG_PTR token = 0;
bool started = false;
int liveImages = 0;

template <class F>
bool Bind(F& function, const char* name) {
    function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return function != nullptr;
}

bool LoadApi() {
    if (!library) library = LoadSystemLibrary(L"gdiplus.dll");
    if (!library) return false;
    return Bind(api.startup, "GdiplusStartup") && Bind(api.shutdown, "GdiplusShutdown") &&
           Bind(api.createFromStream, "GdipCreateBitmapFromStream") && Bind(api.disposeImage, "GdipDisposeImage") &&
           Bind(api.getWidth, "GdipGetImageWidth") && Bind(api.getHeight, "GdipGetImageHeight") &&
           Bind(api.getPixelFormat, "GdipGetImagePixelFormat") && Bind(api.getFlags, "GdipGetImageFlags") &&
           Bind(api.getPaletteSize, "GdipGetImagePaletteSize") && Bind(api.getPalette, "GdipGetImagePalette") &&
           Bind(api.lockBits, "GdipBitmapLockBits") && Bind(api.unlockBits, "GdipBitmapUnlockBits");
}

// Called with the lock held.
bool EnsureStarted() {
    if (started) return true;
    if (!LoadApi()) return false;
    GdiplusStartupInput input;
    started = api.startup(&token, &input, nullptr) == 0;
    return started;
}

// A palette picture counts as transparent when any entry is not opaque (a PNG tRNS chunk).
bool PaletteHasTransparency(void* bitmap) {
    INT size = 0;
    if (api.getPaletteSize(bitmap, &size) != 0 || size < static_cast<INT>(sizeof(GdiplusPalette))) return false;
    std::vector<uint8_t> storage(size);
    auto* palette = reinterpret_cast<GdiplusPalette*>(storage.data());
    if (api.getPalette(bitmap, palette, size) != 0) return false;
    if (palette->flags & kPaletteFlagsHasAlpha) return true;
    const UINT fits = (size - offsetof(GdiplusPalette, entries)) / sizeof(UINT32);
    for (UINT i = 0; i < palette->count && i < fits; ++i)
        if ((palette->entries[i] >> 24) != 0xFF) return true;
    return false;
}

bool HasTransparency(void* bitmap) {
    INT format = 0;
    UINT flags = 0;
    api.getPixelFormat(bitmap, &format);
    api.getFlags(bitmap, &flags);
    if ((format & kPixelFormatAlpha) || (flags & kImageFlagsHasAlpha)) return true;
    return (format & kPixelFormatIndexed) && PaletteHasTransparency(bitmap);
}

bool CopyPixels(void* bitmap, DecodedPicture& picture) {
    UINT width = 0, height = 0;
    if (api.getWidth(bitmap, &width) != 0 || api.getHeight(bitmap, &height) != 0 || !width || !height) return false;
    const bool alpha = HasTransparency(bitmap);
    const int bytesPerPixel = alpha ? 4 : 3;
    GdiplusRect whole = {0, 0, static_cast<INT>(width), static_cast<INT>(height)};
    GdiplusBitmapData data = {};
    if (api.lockBits(bitmap, &whole, kImageLockModeRead, alpha ? kPixelFormat32bppARGB : kPixelFormat24bppRGB,
                     &data) != 0)
        return false;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.hasAlpha = alpha;
    picture.pitch = (picture.width * bytesPerPixel + 3) & ~3;
    picture.rows.assign(static_cast<size_t>(picture.pitch) * picture.height, 0);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(&picture.rows[static_cast<size_t>(y) * picture.pitch],
                    static_cast<const uint8_t*>(data.scan0) + static_cast<ptrdiff_t>(y) * data.stride,
                    static_cast<size_t>(picture.width) * bytesPerPixel);
    api.unlockBits(bitmap, &data);
    return true;
}

}  // namespace

bool DecodePicture(const void* bytes, size_t size, DecodedPicture& picture) {
    picture = DecodedPicture();
    std::lock_guard<std::mutex> held(decoderLock);
    if (!EnsureStarted() || size == 0) return false;

    // The stream works on a private copy of the bytes and frees it when released.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return false;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return false;
    }
    void* bitmap = nullptr;
    bool decoded = api.createFromStream(stream, &bitmap) == 0 && bitmap;
    if (decoded) {
        decoded = CopyPixels(bitmap, picture);
        api.disposeImage(bitmap);
    }
    stream->Release();
    if (!decoded) picture = DecodedPicture();
    return decoded;
}

void AddImageObject() {
    std::lock_guard<std::mutex> held(decoderLock);
    ++liveImages;
}

void ReleaseImageObject() {
    std::lock_guard<std::mutex> held(decoderLock);
    if (--liveImages > 0 || !started) return;
    api.shutdown(token);
    started = false;
}
