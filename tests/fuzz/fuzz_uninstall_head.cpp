// Fuzzes the reader of an earlier installation's data file head, the
// uninstaller's reader of the whole file, and the checks that decide whether
// their fields may name a file to delete or a program to run.
#include <cstdint>
#include <string>

#include "engine/uninstall_data.h"
#include "uninstaller/uninstall_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const UninstallDataHead head = ParseUninstallDataHead(bytes);
    for (const std::string& field : {head.identification, head.name}) {
        // Code page 936 bytes widened one to one are enough to drive the checks.
        const std::u16string wide(field.begin(), field.end());
        IsPlainFileName(wide);
        IsInnoIdentification(wide);
    }
    UninstallRecords records;
    if (ParseUninstallData(bytes, records)) {
        for (const std::string& command : records.commands) {
            NamesInstallFolderProgram(std::u16string(command.begin(), command.end()));
        }
    }
    return 0;
}
