#include "engine/payload_rules.h"

#include <cstring>
#include <limits>

namespace {

constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();

uint32_t Word(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint64_t Add(uint64_t a, uint64_t b) { return a > kMost - b ? kMost : a + b; }

}  // namespace

bool ReadChecksumTable(const unsigned char* bytes, size_t size, std::vector<ChecksumRow>& rows) {
    rows.clear();
    constexpr size_t kHead = 8, kRow = 16;
    if (!bytes || size < kHead || memcmp(bytes, "KCRC", 4) != 0) return false;
    const uint32_t count = Word(bytes + 4);
    if (count == 0 || (size - kHead) / kRow != count || (size - kHead) % kRow != 0) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* row = bytes + kHead + i * kRow;
        ChecksumRow read;
        read.kind = Word(row);
        read.number = Word(row + 4);
        read.size = Word(row + 8);
        read.crc = Word(row + 12);
        if (read.kind != kChecksumPayload && read.kind != kChecksumProgram) {
            rows.clear();
            return false;
        }
        rows.push_back(read);
    }
    return true;
}

uint64_t ClusterRounded(uint64_t size, uint64_t cluster) {
    if (cluster <= 1 || size == 0) return size;
    const uint64_t whole = size / cluster + (size % cluster != 0);
    return whole > kMost / cluster ? kMost : whole * cluster;
}

uint64_t RoomNeeded(const std::vector<PlannedFile>& files, uint64_t uninstallDataSize, uint64_t cluster) {
    uint64_t written = 0, freed = 0;
    for (const PlannedFile& file : files) {
        written = Add(written, ClusterRounded(file.size, cluster));
        freed = Add(freed, ClusterRounded(file.replaces, cluster));
    }
    const uint64_t payload = written > freed ? written - freed : 0;
    return Add(payload, ClusterRounded(uninstallDataSize, cluster));
}

bool RoomSuffices(uint64_t freeBytes, const std::vector<PlannedFile>& files, uint64_t uninstallDataSize,
                  uint64_t cluster) {
    const uint64_t needed = RoomNeeded(files, uninstallDataSize, cluster);
    return needed != kMost && needed <= freeBytes;
}

uint64_t RoomNeededBeside(const std::vector<PlannedFile>& files, uint64_t uninstallDataSize, uint64_t cluster) {
    uint64_t written = ClusterRounded(uninstallDataSize, cluster);
    for (const PlannedFile& file : files) written = Add(written, ClusterRounded(file.size, cluster));
    return written;
}

PayloadRoom RoomFor(uint64_t freeBytes, const std::vector<PlannedFile>& files, uint64_t uninstallDataSize,
                    uint64_t cluster) {
    const uint64_t beside = RoomNeededBeside(files, uninstallDataSize, cluster);
    if (beside != kMost && beside <= freeBytes) return PayloadRoom::Beside;
    return RoomSuffices(freeBytes, files, uninstallDataSize, cluster) ? PayloadRoom::InTurn : PayloadRoom::None;
}
