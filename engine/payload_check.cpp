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

bool RowIntact(const ChecksumRow& row) {
    const BYTE* bytes = nullptr;
    DWORD size = 0;
    const wchar_t* type = row.kind == kChecksumProgram ? L"EXE" : L"IKV";
    return MappedResource(type, static_cast<int>(row.number), bytes, size) && size == row.size &&
           crc32_z(0, bytes, size) == row.crc;
}

struct RowShare {
    std::vector<ChecksumRow> rows;
    bool intact = true;
};

DWORD WINAPI CheckShare(void* share) {
    auto& rows = *static_cast<RowShare*>(share);
    for (const ChecksumRow& row : rows.rows) {
        if (!RowIntact(row)) {
            rows.intact = false;
            break;
        }
    }
    return 0;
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
    // Two halves of about equal bytes, the second on a thread of its own: the
    // check reads the mapped image at the speed of memory, and a second core
    // halves the time the install may wait for it.
    RowShare shares[2];
    uint64_t bytes[2] = {0, 0};
    for (const ChecksumRow& row : rows) {
        const int lighter = bytes[1] < bytes[0] ? 1 : 0;
        shares[lighter].rows.push_back(row);
        bytes[lighter] += row.size;
    }
    HANDLE helper = CreateThread(nullptr, 0, CheckShare, &shares[1], 0, nullptr);
    if (!helper) CheckShare(&shares[1]);
    CheckShare(&shares[0]);
    if (helper) {
        WaitForSingleObject(helper, INFINITE);
        CloseHandle(helper);
    }
    return shares[0].intact && shares[1].intact ? ERROR_SUCCESS : ERROR_CRC;
}

bool PayloadResourceChecksum(int number, uint32_t& crc) {
    const BYTE* tableBytes = nullptr;
    DWORD tableSize = 0;
    std::vector<ChecksumRow> rows;
    if (!MappedResource(L"IKVCRC", 1, tableBytes, tableSize) || !ReadChecksumTable(tableBytes, tableSize, rows)) {
        return false;
    }
    for (const ChecksumRow& row : rows) {
        if (row.kind == kChecksumPayload && row.number == static_cast<uint32_t>(number)) {
            crc = row.crc;
            return true;
        }
    }
    return false;
}

void StartPayloadCheck() { InitOnceExecuteOnce(&started, StartOnce, nullptr, nullptr); }

DWORD PayloadCheckVerdict() {
    StartPayloadCheck();
    if (checkThread) WaitForSingleObject(checkThread, INFINITE);  // the handle stays open: any caller may wait
    return verdict;
}
