#include "uninstaller/uninstall_rules.h"

#include <algorithm>

#include "engine/uninstall_data.h"

namespace {

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameIgnoringAsciiCase(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

size_t Depth(const std::string& folder) { return std::count(folder.begin(), folder.end(), '/'); }

}  // namespace

std::vector<std::string> InstalledFiles(const InstallManifest& manifest) {
    std::vector<std::string> files;
    const auto& payload = manifest.payloadFiles;
    for (int i = 0; i < payload.count; ++i) files.push_back(payload.entries[i]);
    files.push_back("uninstall.dat");
    files.push_back("config/subSalesID.txt");
    return files;
}

std::vector<std::string> FoldersHolding(const std::vector<std::string>& entries) {
    std::vector<std::string> folders;
    for (const std::string& entry : entries) {
        for (size_t slash = entry.find('/'); slash != std::string::npos; slash = entry.find('/', slash + 1)) {
            const std::string folder = entry.substr(0, slash);
            if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
                folders.push_back(folder);
            }
        }
    }
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
    return folders;
}

bool NamesInstallFolderProgram(const std::u16string& command) {
    return IsPlainFileName(command.substr(0, command.find(u' ')));
}

bool RunValuePointsInto(const std::u16string& value, const std::u16string& folder) {
    std::u16string path = value;
    if (!path.empty() && path[0] == u'"') {
        const size_t close = path.find(u'"', 1);
        if (close == std::u16string::npos || close + 1 != path.size()) return false;
        path = path.substr(1, close - 1);
    }
    const size_t slash = path.rfind(u'\\');
    if (slash == std::u16string::npos || folder.empty()) return false;
    return SameIgnoringAsciiCase(path.substr(0, slash), folder) && IsPlainFileName(path.substr(slash + 1));
}

bool IsQuietSwitch(const std::u16string& argument) {
    return argument.size() == 2 && (argument[0] == u'-' || argument[0] == u'/') && FoldAscii(argument[1]) == u's';
}

namespace {

std::u16string WithoutMark(std::u16string path, const std::u16string& mark) {
    return path.compare(0, mark.size(), mark) == 0 ? path.substr(mark.size()) : path;
}

bool LiesBelow(const std::u16string& path, const std::u16string& folder) {
    if (folder.empty() || path.size() <= folder.size() + 1 || path[folder.size()] != u'\\') return false;
    return SameIgnoringAsciiCase(path.substr(0, folder.size()), folder);
}

}  // namespace

std::u16string WithoutReplacementsInto(const std::u16string& operations, const std::u16string& folder) {
    std::vector<std::u16string> texts;
    for (size_t start = 0; start < operations.size();) {
        const size_t end = operations.find(u'\0', start);
        texts.push_back(operations.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    while (!texts.empty() && texts.back().empty()) texts.pop_back();  // the closing NULs
    std::u16string kept;
    for (size_t k = 0; k < texts.size(); k += 2) {
        const std::u16string& source = texts[k];
        const std::u16string destination = k + 1 < texts.size() ? texts[k + 1] : std::u16string();
        const std::u16string target = WithoutMark(WithoutMark(destination, u"!"), u"\\??\\");
        if (!destination.empty() && LiesBelow(target, folder)) continue;
        kept += source;
        kept += u'\0';
        kept += destination;
        kept += u'\0';
    }
    kept += u'\0';
    return kept;
}
