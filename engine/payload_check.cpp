#include "engine/payload_check.h"

#include <atomic>
#include <vector>

#include "engine/payload_rules.h"

namespace {

// CRC-32 from the system's own ntdll (always loaded, never searched for):
// the same polynomial and form as zlib, which made the table at build time.
using ComputeCrc32Fn = DWORD(WINAPI*)(DWORD initial, const BYTE* data, INT length);

ComputeCrc32Fn SystemCrc32() {
    return reinterpret_cast<ComputeCrc32Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlComputeCrc32")));
}

// A resource of this program as its mapped bytes.
bool MappedResource(const wchar_t* type, int number, const BYTE*& bytes, DWORD& size) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(number), type);
    if (!resource) return false;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    size = SizeofResource(nullptr, resource);
    return bytes != nullptr || size == 0;
}

DWORD CrcOf(ComputeCrc32Fn crc32, const BYTE* bytes, DWORD size) {
    // In pieces that fit the call's signed length.
    constexpr DWORD kPiece = 1u << 30;
    DWORD crc = 0;
    for (DWORD done = 0; done < size;) {
        const DWORD piece = size - done < kPiece ? size - done : kPiece;
        crc = crc32(crc, bytes + done, static_cast<INT>(piece));
        done += piece;
    }
    return crc;
}

HANDLE checkThread = nullptr;
std::atomic<DWORD> verdict{ERROR_CRC};
INIT_ONCE started = INIT_ONCE_STATIC_INIT;

DWORD WINAPI CheckThread(void*) {
    verdict = CheckPayloadNow();
    return 0;
}

BOOL CALLBACK StartOnce(INIT_ONCE*, void*, void**) {
    checkThread = CreateThread(nullptr, 0, CheckThread, nullptr, 0, nullptr);
    if (!checkThread) verdict = CheckPayloadNow();  // no thread: check here, before anything changes
    return TRUE;
}

}  // namespace

DWORD CheckPayloadNow() {
    const ComputeCrc32Fn crc32 = SystemCrc32();
    const BYTE* tableBytes = nullptr;
    DWORD tableSize = 0;
    std::vector<ChecksumRow> rows;
    if (!crc32 || !MappedResource(L"IKVCRC", 1, tableBytes, tableSize) ||
        !ReadChecksumTable(tableBytes, tableSize, rows)) {
        return ERROR_CRC;
    }
    for (const ChecksumRow& row : rows) {
        const BYTE* bytes = nullptr;
        DWORD size = 0;
        const wchar_t* type = row.kind == kChecksumProgram ? L"EXE" : L"IKV";
        if (!MappedResource(type, static_cast<int>(row.number), bytes, size) || size != row.size ||
            CrcOf(crc32, bytes, size) != row.crc) {
            return ERROR_CRC;
        }
    }
    return ERROR_SUCCESS;
}

void StartPayloadCheck() { InitOnceExecuteOnce(&started, StartOnce, nullptr, nullptr); }

DWORD PayloadCheckVerdict() {
    StartPayloadCheck();
    if (checkThread) WaitForSingleObject(checkThread, INFINITE);  // the handle stays open: any caller may wait
    return verdict;
}
