#include "manifest/resolve_install_dir.h"

#include <cstring>
#include <string>

#include "tests/check.h"

namespace {

// The fake machine the rule reads from.
const char* variableValue = nullptr;  // nullptr: missing
const char* currentDirectory = "C:\\work";

bool ReadFakeVariable(const char* name, char* out) {
    if (!variableValue || strcmp(name, "PROGRAMFILES") != 0) return false;
    if (strlen(variableValue) >= kPathSize) return false;
    strcpy(out, variableValue);
    return true;
}

bool ReadFakeCurrentDirectory(char* out) {
    strcpy(out, currentDirectory);
    return true;
}

std::string Resolve(const char* templateText, const char* value) {
    variableValue = value;
    char installDir[kPathSize] = {};
    strncpy(installDir, templateText, kPathSize - 1);
    ResolveInstallDirFrom(installDir, {ReadFakeVariable, ReadFakeCurrentDirectory});
    return installDir;
}

}  // namespace

TEST(ResolvesTheFolderTemplate) {
    const std::string tooLong(kPathSize, 'x');
    const std::string nearlyFull = "C:" + std::string(kPathSize - 8, 'x');
    struct Case { int line; const char* templateText; const char* value; std::string expected; };
    const Case cases[] = {
        {__LINE__, "{PROGRAMFILES}/kelvor", "C:\\Program Files (x86)", "C:\\Program Files (x86)\\kelvor"},
        {__LINE__, "{PROGRAMFILES}/kelvor", "C:\\", "C:\\kelvor"},
        {__LINE__, "{PROGRAMFILES}/kelvor", nullptr, "C:\\program files\\kelvor"},
        {__LINE__, "{PROGRAMFILES}/kelvor", tooLong.c_str(), "C:\\program files\\kelvor"},
        // The value's own length fits, but not with the folder name: never cut.
        {__LINE__, "{PROGRAMFILES}/kelvor", nearlyFull.c_str(), "C:\\program files\\kelvor"},
        // 乗 ends in 0x5C, which is no separator: one is still added.
        {__LINE__, "{PROGRAMFILES}/kelvor", "D:\\\x81\x5C", "D:\\\x81\x5C\\kelvor"},
        {__LINE__, "{PROGRAMFILES}/kelvor", "relative", "C:\\work\\relative\\kelvor"},
        {__LINE__, "games/kelvor", nullptr, "C:\\work\\games\\kelvor"},
        {__LINE__, "E:/games/kelvor", nullptr, "E:\\games\\kelvor"},
    };
    for (const Case& c : cases) CHECK_AT(c.line, Resolve(c.templateText, c.value) == c.expected);
}
