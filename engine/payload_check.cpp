#include "engine/payload_check.h"

#include <atomic>
#include <vector>

#include <zlib.h>

#include "engine/payload_rules.h"

namespace {

// A resource of this program as its mapped bytes.
bool MappedResource(const wchar_t* type, int number, const BYTE*& bytes, DWORD& size) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(number), type);
    if (!resource) return false;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    size = SizeofResource(nullptr, resource);
    return bytes != nullptr || size == 0;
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
#ifdef KELVOR_NO_PAYLOAD_CHECK
    return ERROR_SUCCESS;  // the bench's installer without the check
#endif
    const BYTE* tableBytes = nullptr;
    DWORD tableSize = 0;
    std::vector<ChecksumRow> rows;
    if (!MappedResource(L"IKVCRC", 1, tableBytes, tableSize) ||
        !ReadChecksumTable(tableBytes, tableSize, rows)) {
        return ERROR_CRC;
    }
    for (const ChecksumRow& row : rows) {
        const BYTE* bytes = nullptr;
        DWORD size = 0;
        const wchar_t* type = row.kind == kChecksumProgram ? L"EXE" : L"IKV";
        if (!MappedResource(type, static_cast<int>(row.number), bytes, size) || size != row.size ||
            crc32_z(0, bytes, size) != row.crc) {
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
