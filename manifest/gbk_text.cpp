#include "gbk_text.h"

namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

}  // namespace

bool IsDoubleByteTrail(const char* s, size_t k) {
    size_t i = 0;
    while (i < k) {
        const auto c = static_cast<unsigned char>(s[i]);
        const auto next = static_cast<unsigned char>(s[i + 1]);
        if (IsLeadByte(c) && IsTrailByte(next)) {
            if (i + 1 == k) return true;
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

bool EndsWithSeparator(const char* s, size_t length) {
    return length > 0 && s[length - 1] == '\\' && !IsDoubleByteTrail(s, length - 1);
}
