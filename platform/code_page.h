#pragma once
// The one pair of conversions between the product's narrow texts (code page
// 936) and UTF-16. Every conversion names code page 936 itself, whatever the
// system's code page is.

#include <string>

constexpr unsigned kProductCodePage = 936;

// Exact conversion of outside text: false when a character has no code page
// 936 form (no best-fit substitutes, no default character) or when the result
// and its terminator do not fit outSize bytes. out is empty on failure.
bool WideToNarrowExact(const wchar_t* text, char* out, int outSize);

// Code page 936 to UTF-16; false (out empty) when the result does not fit outSize units.
bool NarrowToWide(const char* text, wchar_t* out, int outSize);

// For diagnostics and log lines only: characters without a code page 936 form become "?".
std::string WideToNarrowLossy(const wchar_t* text);
