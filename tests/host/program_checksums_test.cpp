#include "engine/program_checksums.h"

#include "tests/check.h"

TEST(ProgramChecksumsRoundTrip) {
    const std::string record = FormatProgramChecksums(
        {{"VersionCollect.exe", 0x0012abcdu}, {"UninstallLsp.exe", 0xffffffffu}, {"KelVorGU/KelVorGU.exe", 0}});
    CHECK(record == "VersionCollect.exe=0012abcd|UninstallLsp.exe=ffffffff|KelVorGU/KelVorGU.exe=00000000");
    struct Case { int line; const char* entry; bool found; uint32_t crc; };
    const Case cases[] = {
        {__LINE__, "VersionCollect.exe", true, 0x0012abcdu},
        {__LINE__, "uninstallLsp.exe", true, 0xffffffffu},     // letter case aside, as Windows names
        {__LINE__, "KelVorGU\\KelVorGU.exe", true, 0},          // either separator
        {__LINE__, "ZIDuver.exe", false, 0},
        {__LINE__, "VersionCollect", false, 0},                 // whole names only
        {__LINE__, "", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t crc = 7;
        CHECK_AT(c.line, FindProgramChecksum(record, c.entry, crc) == c.found);
        if (c.found) CHECK_AT(c.line, crc == c.crc);
    }
}

TEST(ProgramChecksumsVouchOnlyForWellFormedRows) {
    struct Case { int line; const char* record; };
    const Case cases[] = {
        {__LINE__, ""},
        {__LINE__, "a.exe"},
        {__LINE__, "a.exe="},
        {__LINE__, "a.exe=1234567"},      // seven digits
        {__LINE__, "a.exe=123456789"},    // nine
        {__LINE__, "a.exe=1234567G"},
        {__LINE__, "a.exe=ABCDEF12"},     // upper case is not what the install writes
        {__LINE__, "a.exe= 1234567"},
        {__LINE__, "a.exe=12345678=1"},
        {__LINE__, "b.exe=12345678|a.exe=x|a.exe=12345678"},  // the first row of the name counts
    };
    for (const Case& c : cases) {
        uint32_t crc = 0;
        CHECK_AT(c.line, !FindProgramChecksum(c.record, "a.exe", crc));
    }
}

TEST(ProgramChecksumsLeaveOutNamesThatCannotBeReadBack) {
    CHECK(FormatProgramChecksums({{"a|b.exe", 1}, {"a=b.exe", 2}, {"", 3}, {"c.exe", 4}}) == "c.exe=00000004");
    CHECK(FormatProgramChecksums({}).empty());
}

TEST(ProgramOfACommandIsItsFirstWord) {
    CHECK(ProgramOfCommand("VersionCollect.exe tag uninstall") == "VersionCollect.exe");
    CHECK(ProgramOfCommand("uninstallLsp.exe") == "uninstallLsp.exe");
    CHECK(ProgramOfCommand("") == "");
}
