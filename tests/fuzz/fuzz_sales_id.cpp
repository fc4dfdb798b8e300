// Fuzzes the sales-id rule over installer paths and the clamp of the length
// the encoder reports.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/sales_id.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string path(size / 2, u'\0');
    if (!path.empty()) memcpy(&path[0], data, path.size() * 2);
    std::u16string id;
    FindSalesId(path, &id);
    char output[500] = {};
    uint32_t reported = 0;
    if (size >= 4) memcpy(&reported, data, 4);
    memcpy(output, data, size < sizeof output ? size : sizeof output);
    EncodedBytesToWrite(output, sizeof output, reported);
    return 0;
}
