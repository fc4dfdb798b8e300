#include "wizard/path_display.h"

#include <string>

namespace {

const std::u16string kMarker = u"\\...\\";

}  // namespace

bool ShortenPathForDisplay(char16_t* text, int capacity) {
    if (capacity != kDisplayTextCapacity) return false;
    size_t length = 0;
    while (length < static_cast<size_t>(capacity) && text[length]) ++length;
    if (length == static_cast<size_t>(capacity)) return false;

    // An earlier marker collapses into one "\", so the next cut reaches one folder further.
    std::u16string copy(text, length);
    const size_t marker = copy.find(kMarker);
    if (marker != std::u16string::npos) copy.erase(marker, kMarker.size() - 1);

    const size_t last = copy.rfind(u'\\');
    if (last == std::u16string::npos || last == 0) return false;
    const std::u16string lastComponent = copy.substr(last + 1);
    const size_t cut = copy.rfind(u'\\', last - 1);
    if (cut == std::u16string::npos) return false;

    const std::u16string shortened = copy.substr(0, cut) + kMarker + lastComponent;
    // An empty folder name ("C:\a\\d") makes the text longer; it must still fit.
    if (shortened.size() >= static_cast<size_t>(capacity)) return false;
    shortened.copy(text, shortened.size());
    text[shortened.size()] = u'\0';
    return true;
}
