#pragma once
// Byte rules of code page 936 text, the form of every narrow text of the product.

#include <cstddef>

// True when byte k of s is the second byte of a double-byte character.
// Lead bytes are 0x81-0xFE; trail bytes 0x40-0xFE except 0x7F, so a trail
// byte can be "\" (0x5C) but never "/", "?", ":" or a blank.
bool IsDoubleByteTrail(const char* s, size_t k);

// True when s ends in a "\" that is a separator, not the second byte of a character.
bool EndsWithSeparator(const char* s, size_t length);
