#include "child_commands.h"

#include <cstring>
#include <string>

#include "engine/install_folder_rules.h"
#include "manifest/gbk_text.h"

bool BuildQuotedCommand(char* out, size_t outSize, const char* programPath, const char* arguments) {
    if (outSize == 0) return false;
    out[0] = '\0';
    const std::string command = std::string("\"") + programPath + "\" " + arguments;
    if (command.size() >= outSize) return false;
    memcpy(out, command.c_str(), command.size() + 1);
    return true;
}

bool BuildInstalledProgramCommand(char* out, size_t outSize, const char* folder, const char* entry) {
    std::string prefix = folder;
    if (!EndsWithSeparator(prefix.c_str(), prefix.size())) prefix += '\\';
    return BuildFolderCommand(out, outSize, prefix.c_str(), entry);
}

bool BuildIconAnimationCommand(char* out, size_t outSize, const char* folder, bool wow64, const char* shortcutName) {
    const std::string entry =
        std::string(wow64 ? "ZIDuver64.exe" : "ZIDuver.exe") + " -install_kelvor_icon_animation " + shortcutName;
    return BuildInstalledProgramCommand(out, outSize, folder, entry.c_str());
}
