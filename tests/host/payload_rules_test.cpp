#include "engine/payload_rules.h"

#include <cstring>
#include <limits>
#include <string>

#include "tests/check.h"

namespace {
constexpr uint64_t kGiB = 1ull << 30;
constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();

std::string Words(std::initializer_list<uint32_t> words) {
    std::string bytes;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(w >> (8 * i)));
    }
    return bytes;
}
}  // namespace

TEST(RoundsEachSizeUpToWholeClusters) {
    struct Case { int line; uint64_t size, cluster, rounded; };
    const Case cases[] = {
        {__LINE__, 0, 4096, 0},             // an empty file takes no cluster
        {__LINE__, 1, 4096, 4096},
        {__LINE__, 4096, 4096, 4096},
        {__LINE__, 4097, 4096, 8192},
        {__LINE__, 5, 0, 5},                // no cluster size known: bytes as they are
        {__LINE__, 5, 1, 5},
        {__LINE__, 0xFFFFFFFFull, 4096, 4 * kGiB},              // the largest resource: 4 GiB exactly
        {__LINE__, 4 * kGiB + 1, 64 * 1024, 4 * kGiB + 64 * 1024},  // beyond 32 bits
        {__LINE__, kMost - 10, 4096, kMost},                    // saturates instead of wrapping to little
        {__LINE__, 3, 2 * kGiB * kGiB * 4, 2 * kGiB * kGiB * 4},
    };
    for (const Case& c : cases) CHECK_AT(c.line, ClusterRounded(c.size, c.cluster) == c.rounded);
}

TEST(CountsWhatTheReplacedFilesHoldAsFree) {
    struct Case { int line; std::vector<PlannedFile> files; uint64_t data, cluster, needed; };
    const Case cases[] = {
        {__LINE__, {{1, 0}, {4097, 0}}, 100, 4096, 4096 + 8192 + 4096},
        {__LINE__, {{1, 1}, {4097, 4097}}, 100, 4096, 4096},            // an upgrade of the same sizes: the data file
        {__LINE__, {{10, 0}, {0, 9000}}, 0, 4096, 0},                   // frees more than it writes
        {__LINE__, {{10000, 4096}}, 0, 4096, 8192},                     // grows by one cluster
        {__LINE__, {{0xFFFFFFFFull, 0}, {0xFFFFFFFFull, 0}}, 1, 4096, 8 * kGiB + 4096},  // no 32-bit wrap
        {__LINE__, {{kMost / 2, 0}, {kMost / 2, 0}, {kMost / 2, 0}}, 0, 1, kMost},       // saturates
        {__LINE__, {}, 0, 4096, 0},
    };
    for (const Case& c : cases) CHECK_AT(c.line, RoomNeeded(c.files, c.data, c.cluster) == c.needed);
}

TEST(TakesThePayloadOnlyWhereItFits) {
    const std::vector<PlannedFile> files = {{5000, 0}, {3 * kGiB, 0}};
    const uint64_t needed = 8192 + 3 * kGiB + 4096;
    CHECK(RoomSuffices(needed, files, 10, 4096));
    CHECK(!RoomSuffices(needed - 1, files, 10, 4096));
    CHECK(!RoomSuffices(64 * 1024, {{1, 0}, {70000, 0}}, 10, 4096));   // 64 KiB free: too little
    // A sum that saturates is never "enough", even on a volume that reports all bits free.
    CHECK(!RoomSuffices(kMost, {{kMost, 0}, {1, 0}}, 0, 1));
}

TEST(StagesBesideTheEarlierFilesWhereBothFitElseReplacesInTurn) {
    // Two new files of 2 and 3 clusters over earlier ones of 1 and 2; the data file takes 1 cluster.
    const std::vector<PlannedFile> files = {{8000, 4000}, {12000, 8000}};
    CHECK(RoomNeededBeside(files, 10, 4096) == 6 * 4096);
    struct Case { int line; uint64_t freeBytes; PayloadRoom room; };
    const Case cases[] = {
        {__LINE__, 6 * 4096, PayloadRoom::Beside},
        {__LINE__, 6 * 4096 - 1, PayloadRoom::InTurn},  // the earlier 3 clusters make room in turn
        {__LINE__, 3 * 4096, PayloadRoom::InTurn},
        {__LINE__, 3 * 4096 - 1, PayloadRoom::None},
        {__LINE__, 0, PayloadRoom::None},
    };
    for (const Case& c : cases) CHECK_AT(c.line, RoomFor(c.freeBytes, files, 10, 4096) == c.room);
    CHECK(RoomFor(kMost, {{kMost, 0}, {1, 0}}, 0, 1) == PayloadRoom::None);  // a sum that saturates never fits
}

TEST(ReadsOnlyAWholeChecksumTable) {
    const std::string good = "KCRC" + Words({2, 0, 5000, 12, 0xDEADBEEF, 1, 3001, 7, 42});
    std::vector<ChecksumRow> rows;
    CHECK(ReadChecksumTable(reinterpret_cast<const unsigned char*>(good.data()), good.size(), rows));
    CHECK(rows.size() == 2);
    CHECK(rows[0].kind == kChecksumPayload && rows[0].number == 5000 && rows[0].size == 12 && rows[0].crc == 0xDEADBEEF);
    CHECK(rows[1].kind == kChecksumProgram && rows[1].number == 3001 && rows[1].crc == 42);
    struct Case { int line; std::string bytes; };
    const Case bad[] = {
        {__LINE__, good.substr(0, good.size() - 1)},                       // cut
        {__LINE__, good + "x"},                                            // longer than its count
        {__LINE__, "KCRD" + good.substr(4)},                               // another kind of table
        {__LINE__, "KCRC" + Words({0})},                                   // vouches for nothing
        {__LINE__, "KCRC" + Words({1, 2, 5000, 1, 1})},                    // unknown resource kind
        {__LINE__, "KCRC" + Words({0x40000001, 0, 5000, 1, 1})},           // a count whose bytes wrap
        {__LINE__, "KC"},
    };
    for (const Case& c : bad) {
        CHECK_AT(c.line, !ReadChecksumTable(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), rows));
        CHECK_AT(c.line, rows.empty());
    }
    CHECK(!ReadChecksumTable(nullptr, 0, rows));
}
