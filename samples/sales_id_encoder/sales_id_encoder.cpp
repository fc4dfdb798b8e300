// The sample "js.dll": the sales-id encoder the installer loads from the
// install folder. Its export
//
//   int32_t __stdcall kelvor_encode(char* output, int32_t* outputLength,
//                                   const char* input, int32_t inputLength,
//                                   int32_t mode, int32_t reserved);
//
// writes the input bytes as upper-case hexadecimal, two digits per byte and
// no terminator ("1234" becomes "31323334"), sets *outputLength to the number
// of digits and returns 0. It returns 1 and writes nothing when the mode is
// not 1, an argument is missing, or the digits do not fit *outputLength.
//
// Under the sample-log contract each call logs "js.dll kelvor_encode <input>".

#include <windows.h>
#include <strsafe.h>

#include <cstdint>

#include "sample_log/sample_log.h"

namespace {

HMODULE self = nullptr;

void LogCall(const char* input, int32_t inputLength) {
    static wchar_t line[2000];
    wchar_t path[MAX_PATH];
    StringCchCopyW(line, 300, OwnFileName(path, MAX_PATH, self));  // cut to 299 characters
    StringCchCatW(line, ARRAYSIZE(line), L" kelvor_encode ");
    const int used = static_cast<int>(wcslen(line));
    // The installer's narrow texts are code page 936.
    const int converted =
        inputLength > 0 && inputLength < 600 ? MultiByteToWideChar(936, 0, input, inputLength, line + used, 1000) : 0;
    line[used + (converted > 0 ? converted : 0)] = L'\0';
    AppendSampleLogLine(line);
}

}  // namespace

extern "C" __declspec(dllexport) int32_t WINAPI kelvor_encode(char* output, int32_t* outputLength, const char* input,
                                                              int32_t inputLength, int32_t mode, int32_t reserved) {
    (void)reserved;
    LogCall(input, inputLength);
    if (mode != 1 || !output || !outputLength || !input || inputLength < 0) return 1;
    if (*outputLength < 0 || inputLength > *outputLength / 2) return 1;
    const char digits[] = "0123456789ABCDEF";
    for (int32_t k = 0; k < inputLength; ++k) {
        const auto byte = static_cast<unsigned char>(input[k]);
        output[2 * k] = digits[byte >> 4];
        output[2 * k + 1] = digits[byte & 0x0F];
    }
    *outputLength = 2 * inputLength;
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}
