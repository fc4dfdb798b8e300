#pragma once
// How the welcome page shows an install folder too wide for its line: the
// folders in front of the last component give way to "\...\", one more per
// call. Only "\" separates. The stored install folder is never shortened.

// The display text's buffer: 260 UTF-16 units, terminator included.
constexpr int kDisplayTextCapacity = 260;

// text: a terminated UTF-16 buffer of `capacity` units, changed in place.
// Hides one more folder in front of the last component and returns true:
// C:\a\b\c\d -> C:\a\b\...\d -> C:\a\...\d -> C:\...\d, then false. False,
// with text unchanged, when capacity is not kDisplayTextCapacity, when text
// has no terminator within it, when no folder is left to hide, or when the
// result would not fit.
bool ShortenPathForDisplay(char16_t* text, int capacity);
