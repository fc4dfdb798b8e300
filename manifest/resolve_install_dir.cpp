#include "resolve_install_dir.h"

#include <cstring>
#include <string>

#include "gbk_text.h"

namespace {

// Copies text into installDir when it fits; otherwise the fallback folder is
// taken, so that an overlong folder is never cut into another one.
void StoreOrFallback(char* installDir, const std::string& text) {
    const std::string& chosen = text.size() < kPathSize ? text : std::string(kFallbackInstallDir);
    memset(installDir, 0, kPathSize);
    memcpy(installDir, chosen.data(), chosen.size());
}

}  // namespace

void ResolveInstallDirFrom(char* installDir, const InstallDirSources& sources) {
    for (size_t k = 0; k < kPathSize; ++k) {
        if (installDir[k] == '/') installDir[k] = '\\';
    }
    installDir[kPathSize - 1] = '\0';

    if (installDir[0] == '{') {
        const char* close = strchr(installDir, '}');
        const char* nameStart = installDir + 1;
        const std::string name = close ? std::string(nameStart, close) : std::string(nameStart);
        // The character right after "}" is the separator and is skipped.
        std::string rest;
        if (close && close[1] != '\0') rest = close + 2;
        char value[kPathSize] = {};
        if (!sources.readVariable(name.c_str(), value)) {
            StoreOrFallback(installDir, kFallbackInstallDir);
        } else {
            std::string folder = value;
            if (!EndsWithSeparator(folder.c_str(), folder.size())) folder += '\\';
            StoreOrFallback(installDir, folder + rest);
        }
    }

    if (installDir[1] != ':') {
        char current[kPathSize] = {};
        if (sources.readCurrentDirectory(current)) {
            StoreOrFallback(installDir, std::string(current) + "\\" + installDir);
        } else {
            StoreOrFallback(installDir, kFallbackInstallDir);
        }
    }
}
