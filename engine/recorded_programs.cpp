#include "engine/recorded_programs.h"

#include <zlib.h>

#include <string>
#include <vector>

#include "engine/install_log.h"
#include "engine/payload_check.h"
#include "engine/program_checksums.h"
#include "engine/registration_values.h"
#include "engine/written_payload.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

namespace {

// The 32-bit view, as the rest of the uninstall entry.
constexpr REGSAM kView = KEY_WOW64_32KEY;
constexpr DWORD kRecordUnits = 4096;
constexpr DWORD kReadChunk = 64 * 1024;

std::wstring Wide(const std::string& narrow) {
    std::vector<wchar_t> wide(narrow.size() + 1);
    return NarrowToWide(narrow.c_str(), wide.data(), static_cast<int>(wide.size())) ? std::wstring(wide.data())
                                                                                    : std::wstring();
}

std::wstring UninstallEntryKey() { return Wide(std::string(kUninstallBranch) + installManifest.productName); }

// The payload table's name of a program of the uninstall commands; empty when it names no entry.
std::string PayloadEntryOf(const std::string& program) {
    const auto& payload = installManifest.payloadFiles;
    for (int i = 0; i < payload.count; ++i) {
        if (SameEntryName(payload.entries[i], program)) return payload.entries[i];
    }
    return {};
}

int PayloadNumberOf(const std::string& entry) {
    const auto& payload = installManifest.payloadFiles;
    for (int i = 0; i < payload.count; ++i) {
        if (entry == payload.entries[i]) return kPayloadResourceBase + i;
    }
    return -1;
}

std::string ReadRecord() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, UninstallEntryKey().c_str(), 0, KEY_QUERY_VALUE | kView, &key) !=
        ERROR_SUCCESS) {
        return {};
    }
    std::vector<wchar_t> text(kRecordUnits + 1, L'\0');  // one spare unit keeps a full value terminated
    DWORD type = 0;
    DWORD size = kRecordUnits * sizeof(wchar_t);
    const LONG status = RegQueryValueExW(key, Wide(kProgramChecksumsValue).c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return {};
    std::vector<char> narrow(2 * kRecordUnits + 1);
    return WideToNarrowExact(text.data(), narrow.data(), static_cast<int>(narrow.size())) ? narrow.data() : "";
}

// The CRC-32 of everything the handle reads from where it stands; false when a read fails.
bool ChecksumOf(HANDLE file, uint32_t& crc) {
    std::vector<unsigned char> chunk(kReadChunk);
    uLong sum = crc32_z(0, nullptr, 0);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, chunk.data(), kReadChunk, &read, nullptr)) return false;
        if (read == 0) break;
        sum = crc32_z(sum, chunk.data(), read);
    }
    crc = static_cast<uint32_t>(sum);
    return true;
}

}  // namespace

void RecordUninstallPrograms() {
    std::vector<ProgramChecksum> written;
    const auto& commands = installManifest.uninstallCommands;
    for (int i = 1; i < commands.count; ++i) {  // entry 0 is the statistics tag
        const std::string entry = PayloadEntryOf(ProgramOfCommand(commands.entries[i]));
        uint32_t crc = 0;
        if (entry.empty() || !PayloadWasWritten(entry.c_str()) ||
            !PayloadResourceChecksum(PayloadNumberOf(entry), crc)) {
            continue;
        }
        written.push_back({entry, crc});
    }
    const std::wstring record = Wide(FormatProgramChecksums(written));
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, UninstallEntryKey().c_str(), 0, nullptr, 0, KEY_SET_VALUE | kView,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;  // no record: the uninstaller then starts none of them
    }
    RegSetValueExW(key, Wide(kProgramChecksumsValue).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(record.c_str()),
                   static_cast<DWORD>((record.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

OwnedHandle HoldRecordedProgram(const char* entry, const wchar_t* path) {
    // Not following a link at the name: a link is never the file that was written.
    OwnedHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    DWORD error = ERROR_ACCESS_DENIED;
    if (!file) {
        error = GetLastError();
    } else {
        uint32_t recorded = 0;
        uint32_t actual = 0;
        if (FindProgramChecksum(ReadRecord(), entry, recorded) && ChecksumOf(file.Get(), actual) &&
            actual == recorded) {
            return file;
        }
    }
    AppendLogLine((L"not the written file " + std::wstring(path)).c_str(), static_cast<int>(error));
    return OwnedHandle();
}
