// Fuzzes the reader of an earlier installation's data file head and the checks
// that decide whether its fields may name a file to delete.
#include <cstdint>
#include <string>

#include "engine/uninstall_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const UninstallDataHead head = ParseUninstallDataHead(std::string(reinterpret_cast<const char*>(data), size));
    for (const std::string& field : {head.identification, head.name}) {
        // Code page 936 bytes widened one to one are enough to drive the checks.
        const std::u16string wide(field.begin(), field.end());
        IsPlainFileName(wide);
        IsInnoIdentification(wide);
    }
    return 0;
}
