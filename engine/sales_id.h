#pragma once
// The sales channel carried in the installer's own file name, and the bound on
// what the encoder library reports back. No Windows calls here.

#include <cstddef>
#include <cstdint>
#include <string>

// The sales id of an installer path: the text between the first "+" after the
// last "\" and the last "." of the whole path ("C:\dl\setup+1234.exe" gives
// "1234"). False when there is no such "+", no ".", or the id would be empty.
// UTF-16, so that the second byte of a double-byte character can never pass
// for a "\" separator.
bool FindSalesId(const std::u16string& installerPath, std::u16string* id);

// How many bytes of the encoder's output buffer go into the file: none when
// the output is empty (its first byte is NUL), else the length the encoder
// reported, which comes from another program and is clamped to the buffer.
size_t EncodedBytesToWrite(const char* output, size_t outputSize, uint32_t reportedLength);
