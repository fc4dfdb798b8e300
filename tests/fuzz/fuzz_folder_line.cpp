// Fuzzes the welcome page's folder line over arbitrary UTF-16 text (an earlier
// install's "InstallLocation" comes from the registry): shortening with
// "\...\" until it refuses, and fitting to the line with a made-up measure.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wizard/path_display.h"
#include "wizard/welcome_rules.h"

namespace {

// The text must stay terminated inside its buffer and get no longer than the buffer allows.
void CheckTerminated(const char16_t* text) {
    size_t length = 0;
    while (length < kDisplayTextCapacity && text[length]) ++length;
    if (length == kDisplayTextCapacity) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char16_t text[kDisplayTextCapacity];
    const size_t units = size / 2 < kDisplayTextCapacity ? size / 2 : kDisplayTextCapacity;
    memcpy(text, data, units * 2);
    if (units < kDisplayTextCapacity) {
        text[units] = u'\0';
    } else if (size > 2 * kDisplayTextCapacity && data[2 * kDisplayTextCapacity] % 2 == 0) {
        text[kDisplayTextCapacity - 1] = u'\0';  // a full buffer is terminated only sometimes
    }
    bool terminated = false;
    for (char16_t unit : text) terminated = terminated || unit == u'\0';

    char16_t copy[kDisplayTextCapacity];
    memcpy(copy, text, sizeof text);
    if (ShortenPathForDisplay(copy, kDisplayTextCapacity - 1) || memcmp(copy, text, sizeof text) != 0) abort();
    if (!terminated) {
        if (ShortenPathForDisplay(copy, kDisplayTextCapacity) || memcmp(copy, text, sizeof text) != 0) abort();
        return 0;
    }

    // Every accepted call leaves the marker in; the text ends within its buffer.
    for (int calls = 0; ShortenPathForDisplay(copy, kDisplayTextCapacity); ++calls) {
        CheckTerminated(copy);
        if (std::u16string(copy).find(u"\\...\\") == std::u16string::npos) abort();
        if (calls > kDisplayTextCapacity) abort();  // each call hides one more folder
    }
    FitFolderText(text, [](const char16_t* line) {
        CheckTerminated(line);
        return TextSize{static_cast<int>(std::u16string(line).size()) * 7, 16};
    });
    return 0;
}
