#include "tests/windows/screen_capture.h"

#include <vector>

#include "tests/windows/temp_folder.h"

namespace {

int RowBytes(int width) { return (width * 3 + 3) & ~3; }

}  // namespace

bool CaptureScreenToBmp(const wchar_t* path) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;  // bottom-up, as BMP files store rows
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::vector<char> pixels(static_cast<size_t>(RowBytes(width)) * height);
    const bool read = GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                                DIB_RGB_COLORS) == height;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!read) return false;

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    bytes.append(pixels.data(), pixels.size());
    return WriteBytes(path, bytes);
}

bool BmpPixel(const wchar_t* path, int x, int y, COLORREF& colour) {
    const std::string bytes = ReadBytes(path);
    if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER info;
    memcpy(&info, bytes.data() + sizeof(BITMAPFILEHEADER), sizeof(info));
    if (x < 0 || y < 0 || x >= info.biWidth || y >= info.biHeight) return false;
    const size_t at = sizeof(BITMAPFILEHEADER) + sizeof(info) +
                      static_cast<size_t>(info.biHeight - 1 - y) * RowBytes(info.biWidth) + x * 3;
    if (at + 3 > bytes.size()) return false;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    colour = RGB(byte(2), byte(1), byte(0));
    return true;
}
