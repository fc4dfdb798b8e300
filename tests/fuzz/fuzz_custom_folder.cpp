// Fuzzes the custom page's folder checks and the browsed folder over arbitrary
// code page 936 bytes (a typed folder or a picked one comes from the user).
// The first byte chooses the way, how the text converted and the seams'
// answers; the rest is the folder text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wizard/custom_page_rules.h"

namespace {

void CheckTerminated(const char* folder) {
    if (memchr(folder, '\0', kPathSize) == nullptr) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    const InstallWay way = flags & 1 ? InstallWay::EnterKey : InstallWay::Button;
    const TextConversion conversion = (flags >> 1) % 3 == 0   ? TextConversion::Exact
                                      : (flags >> 1) % 3 == 1 ? TextConversion::TooLong
                                                              : TextConversion::Unrepresentable;
    // An exact conversion fits installDir with its terminator.
    char text[kPathSize] = {};
    const size_t length = size - 1 < kPathSize - 1 ? size - 1 : kPathSize - 1;
    memcpy(text, data + 1, length);
    const std::string typed = text;

    char installDir[kPathSize];
    memset(installDir, 'q', kPathSize - 1);
    installDir[kPathSize - 1] = '\0';
    const std::string before = installDir;
    int asked = 0;
    const FolderCheckSeams seams = {
        [&] { ++asked; return (flags & 8) != 0; },
        [&] { ++asked; return (flags & 16) != 0; },
        [&] { ++asked; return (flags & 128) != 0; },
        [&] { ++asked; return (flags & 32) != 0; },
        [&] { ++asked; return flags & 64 ? 22.0f : 21.9f; },
    };
    const FolderRefusal refusal = CheckCustomFolder(way, text, conversion, installDir, seams);
    CheckTerminated(installDir);
    if (conversion != TextConversion::Exact) {
        // Refused before anything is asked or stored.
        if (asked != 0 || installDir != before || refusal == FolderRefusal::None) abort();
    } else {
        // The text itself, or the text less one trailing "\".
        const std::string stored = installDir;
        if (stored != typed && stored + "\\" != typed) abort();
        if (refusal == FolderRefusal::None &&
            (stored.size() < 3 || stored[1] != ':' || stored[2] != '\\' || HasIllegalCharacter(installDir))) {
            abort();
        }
    }

    // The browsed folder: the folder name after one separator, never longer than installDir.
    char browsed[kPathSize];
    memset(browsed, 'q', kPathSize - 1);
    browsed[kPathSize - 1] = '\0';
    const char* name = flags & 128 ? "" : "kelvor";
    const TextConversion composed = ComposeBrowsedFolder(text, conversion, name, browsed);
    CheckTerminated(browsed);
    if (composed == TextConversion::Exact) {
        const std::string result = browsed;
        if (result.compare(0, typed.size(), typed) != 0 || result.size() < typed.size() + 6) abort();
        if (result.compare(result.size() - 7, 7, "\\kelvor") != 0) abort();
    } else if (browsed != before) {
        abort();
    }
    return 0;
}
