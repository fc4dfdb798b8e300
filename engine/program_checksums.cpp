#include "engine/program_checksums.h"

#include <cstdio>

const char kProgramChecksumsValue[] = "ProgramChecksums";

namespace {

char Folded(char c) {
    if (c == '\\') return '/';
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Exactly eight lower-case hexadecimal digits, as FormatProgramChecksums writes them.
bool ParseCrc(const std::string& digits, uint32_t& crc) {
    if (digits.size() != 8) return false;
    uint32_t value = 0;
    for (char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    crc = value;
    return true;
}

}  // namespace

bool SameEntryName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (Folded(a[k]) != Folded(b[k])) return false;
    }
    return true;
}

std::string FormatProgramChecksums(const std::vector<ProgramChecksum>& programs) {
    std::string record;
    for (const ProgramChecksum& program : programs) {
        if (program.entry.empty() || program.entry.find_first_of("|=") != std::string::npos) continue;
        char digits[9];
        snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(program.crc));
        if (!record.empty()) record += '|';
        record += program.entry + '=' + digits;
    }
    return record;
}

bool FindProgramChecksum(const std::string& record, const std::string& entry, uint32_t& crc) {
    size_t start = 0;
    while (start <= record.size()) {
        size_t end = record.find('|', start);
        if (end == std::string::npos) end = record.size();
        const std::string row = record.substr(start, end - start);
        const size_t equals = row.find('=');
        if (equals != std::string::npos && SameEntryName(row.substr(0, equals), entry)) {
            return ParseCrc(row.substr(equals + 1), crc);
        }
        start = end + 1;
    }
    return false;
}

std::string ProgramOfCommand(const std::string& command) { return command.substr(0, command.find(' ')); }
