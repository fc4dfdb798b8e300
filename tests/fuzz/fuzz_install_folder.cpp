// Fuzzes the install folder rules over arbitrary code page 936 bytes: the
// worker's trim and separator forms, path joining, commands, and the
// default-folder template.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/install_folder_rules.h"
#include "manifest/resolve_install_dir.h"

namespace {

std::string fuzzText;

bool ReadFuzzDirectory(char* out) {
    if (fuzzText.size() >= kPathSize) return false;
    memcpy(out, fuzzText.c_str(), fuzzText.size() + 1);
    return true;
}

bool ReadFuzzVariable(const char*, char* out) { return ReadFuzzDirectory(out); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char folder[kPathSize] = {};
    memcpy(folder, data, size < kPathSize - 1 ? size : kPathSize - 1);
    char native[kPathSize];
    TrimTrailingSpaces(folder);
    ToWorkingSeparators(folder, native);
    IsBlankFolder(folder);
    if (AppendWorkingSeparator(folder) && FolderFitsEveryEntry(folder, installManifest)) {
        char path[kPathSize];
        for (int i = 0; i < installManifest.payloadFiles.count; ++i) {
            JoinInstallPath(path, folder, installManifest.payloadFiles.entries[i], false);
        }
        // Every command of an accepted folder fits.
        char command[kFolderCommandSize];
        if (!BuildFolderCommand(command, sizeof command, folder, installManifest.firstInstallCommands.entries[0]))
            abort();
    }
    RestoreNativeSeparators(folder);

    // The bytes as UTF-16 units, pairs of them: any text, compared against a list and against none.
    std::u16string wide;
    for (size_t k = 0; k + 1 < size; k += 2) wide += static_cast<char16_t>(data[k] | data[k + 1] << 8);
    const MachineFolders machine = {{u"\\\\server\\share\\x", u"C:\\Program Files"}, {u"C:\\Windows"}, {u"C:\\Users"},
                                    {u"bob-pc"}};
    const bool refused = IsProtectedFolder(wide, machine);
    // What is refused with no list is refused with any.
    if (IsProtectedFolder(wide, {}) && !refused) abort();
    // A folder of a drive is judged alike through that drive's administrative share.
    if (wide.size() >= 3 && wide[1] == u':' && (wide[2] == u'\\' || wide[2] == u'/') &&
        ((wide[0] | 0x20) >= u'a' && (wide[0] | 0x20) <= u'z') &&
        IsProtectedFolder(u"\\\\Bob-PC\\" + wide.substr(0, 1) + u"$" + wide.substr(2), machine) != refused) {
        abort();
    }
    IsRelativeFolder(wide);

    fuzzText.assign(reinterpret_cast<const char*>(data), size);
    fuzzText = fuzzText.substr(0, fuzzText.find('\0'));
    char installDir[kPathSize] = "{PROGRAMFILES}/kelvor";
    ResolveInstallDirFrom(installDir, {ReadFuzzVariable, ReadFuzzDirectory});
    memset(installDir, 0, kPathSize);
    memcpy(installDir, fuzzText.data(), fuzzText.size() < kPathSize - 1 ? fuzzText.size() : kPathSize - 1);
    ResolveInstallDirFrom(installDir, {ReadFuzzVariable, ReadFuzzDirectory});
    return 0;
}
