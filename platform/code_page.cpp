#include "code_page.h"

#include <windows.h>

bool WideToNarrowExact(const wchar_t* text, char* out, int outSize) {
    if (outSize <= 0) return false;
    out[0] = '\0';
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(kProductCodePage, WC_NO_BEST_FIT_CHARS, text, -1, out, outSize,
                                            nullptr, &usedDefault);
    if (written <= 0 || usedDefault) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool NarrowToWide(const char* text, wchar_t* out, int outSize) {
    if (outSize <= 0) return false;
    out[0] = L'\0';
    if (MultiByteToWideChar(kProductCodePage, 0, text, -1, out, outSize) <= 0) {
        out[0] = L'\0';
        return false;
    }
    return true;
}

std::string WideToNarrowLossy(const wchar_t* text) {
    const int size = WideCharToMultiByte(kProductCodePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return std::string();
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(kProductCodePage, 0, text, -1, &narrow[0], size, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(size) - 1);
    return narrow;
}
