#pragma once
// The rules over the payload's bytes and sizes, without the system: the
// checksum table the build makes, and the room an install needs on a volume.

#include <cstddef>
#include <cstdint>
#include <vector>

// One row of the checksum table (resource "IKVCRC" 1): which resource, its
// size and its CRC-32 (zlib's polynomial, as zlib computes it).
struct ChecksumRow {
    uint32_t kind = 0;  // kChecksumPayload or kChecksumProgram
    uint32_t number = 0;
    uint32_t size = 0;
    uint32_t crc = 0;
};
constexpr uint32_t kChecksumPayload = 0;  // "IKV"
constexpr uint32_t kChecksumProgram = 1;  // "EXE"

// Reads the table: "KCRC", the row count, then four little-endian 32-bit words
// a row. False for any table that is cut, too long, of another kind or empty:
// a table that cannot be read vouches for nothing.
bool ReadChecksumTable(const unsigned char* bytes, size_t size, std::vector<ChecksumRow>& rows);

// size rounded up to whole clusters (a cluster of 0 counts as 1 byte), saturating at the top of 64 bits.
uint64_t ClusterRounded(uint64_t size, uint64_t cluster);

// One file the install writes: its new size, and the size of the file it
// replaces at its name (0 when there is none).
struct PlannedFile {
    uint64_t size = 0;
    uint64_t replaces = 0;
};

// Bytes the payload needs beyond what it frees: every new file rounded up to
// clusters, less what the files it replaces hold (rounded alike); the
// uninstall data file, counted whole, always needs room of its own. Saturates.
uint64_t RoomNeeded(const std::vector<PlannedFile>& files, uint64_t uninstallDataSize, uint64_t cluster);

// Whether a volume with freeBytes free takes the payload.
bool RoomSuffices(uint64_t freeBytes, const std::vector<PlannedFile>& files, uint64_t uninstallDataSize,
                  uint64_t cluster);

// How the payload fits a volume: whole beside the earlier files (every new
// file staged before any earlier one goes), only file by file (each new file
// in place of the one before), or not at all.
enum class PayloadRoom { Beside, InTurn, None };

// Bytes the payload needs while every earlier file still stands: every new
// file and the uninstall data, rounded to clusters, nothing freed. Saturates.
uint64_t RoomNeededBeside(const std::vector<PlannedFile>& files, uint64_t uninstallDataSize, uint64_t cluster);

PayloadRoom RoomFor(uint64_t freeBytes, const std::vector<PlannedFile>& files, uint64_t uninstallDataSize,
                    uint64_t cluster);
