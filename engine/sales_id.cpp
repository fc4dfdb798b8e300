#include "sales_id.h"

bool FindSalesId(const std::u16string& installerPath, std::u16string* id) {
    const size_t lastSeparator = installerPath.rfind(u'\\');
    const size_t nameStart = lastSeparator == std::u16string::npos ? 0 : lastSeparator + 1;
    const size_t plus = installerPath.find(u'+', nameStart);
    const size_t dot = installerPath.rfind(u'.');
    if (plus == std::u16string::npos || dot == std::u16string::npos || dot < plus + 2) return false;
    *id = installerPath.substr(plus + 1, dot - plus - 1);
    return true;
}

size_t EncodedBytesToWrite(const char* output, size_t outputSize, uint32_t reportedLength) {
    if (outputSize == 0 || output[0] == '\0') return 0;
    return reportedLength < outputSize ? reportedLength : outputSize;
}
