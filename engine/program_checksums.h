#pragma once
// The install's record of the programs the uninstaller starts from the install
// folder: each one's payload name and the CRC-32 of the bytes the install wrote
// there, kept as one text value of the uninstall entry (where only
// administrators can write). No Windows calls here.

#include <cstdint>
#include <string>
#include <vector>

// The value of the uninstall entry that holds the record.
extern const char kProgramChecksumsValue[];  // "ProgramChecksums"

struct ProgramChecksum {
    std::string entry;  // the payload table's name, "/" separators
    uint32_t crc = 0;
};

// "entry=xxxxxxxx" rows (eight lower-case hexadecimal digits) joined by "|".
// Rows whose name holds "|" or "=" are left out: they could not be read back.
std::string FormatProgramChecksums(const std::vector<ProgramChecksum>& programs);

// The CRC recorded for entry (names compared as Windows compares the table's
// ASCII names: letter case aside, "\" the same as "/"). False when the record
// does not name it, or names it in a row that is not exactly of that form: a
// row that cannot be read vouches for nothing.
bool FindProgramChecksum(const std::string& record, const std::string& entry, uint32_t& crc);

// The program of a command entry "program arguments": its text up to the first blank.
std::string ProgramOfCommand(const std::string& command);

// Whether two payload names name one file (compared as above).
bool SameEntryName(const std::string& a, const std::string& b);
