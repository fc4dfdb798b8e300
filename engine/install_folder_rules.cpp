#include "install_folder_rules.h"

#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// A folder as Windows resolves it, for comparison only: its root ("C:",
// "\\SERVER\SHARE", "\" for the current drive, empty for a relative folder)
// and its names, ASCII letters in upper case.
struct ComparableFolder {
    std::u16string root;
    std::vector<std::u16string> names;
};

std::vector<std::u16string> SplitParts(const std::u16string& folder) {
    std::vector<std::u16string> parts(1);
    for (char16_t c : folder) {
        if (IsSeparator(c)) {
            parts.emplace_back();
            continue;
        }
        parts.back() += (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
    }
    return parts;
}

// "." stays where it is, ".." goes up but never above the root; a name loses
// its trailing dots and blanks, and a name left empty is no name.
void ApplyName(std::vector<std::u16string>& names, const std::u16string& part) {
    if (part == u".") return;
    if (part == u"..") {
        if (!names.empty()) names.pop_back();
        return;
    }
    std::u16string name = part;
    while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
    if (!name.empty()) names.push_back(name);
}

ComparableFolder ToComparable(const std::u16string& folder) {
    std::vector<std::u16string> parts = SplitParts(folder);
    // "\\?\C:\x" and "\\.\C:\x" name C:\x; "\\?\UNC\server\share" names \\server\share.
    if (parts.size() >= 3 && parts[0].empty() && parts[1].empty() && (parts[2] == u"?" || parts[2] == u".")) {
        const bool share = parts.size() >= 4 && parts[3] == u"UNC";
        parts.erase(parts.begin(), parts.begin() + (share ? 4 : 3));
        if (share) parts.insert(parts.begin(), 2, std::u16string());
        if (parts.empty()) parts.emplace_back();
    }
    ComparableFolder result;
    size_t next = 0;
    if (parts.size() >= 2 && parts[0].empty() && parts[1].empty()) {
        // A share: the server and the share name are part of its root.
        result.root = u"\\\\";
        next = 2;
        for (int k = 0; k < 2; ++k) {
            while (next < parts.size() && parts[next].empty()) ++next;
            if (next < parts.size()) result.root += (k ? u"\\" : u"") + parts[next++];
        }
    } else if (parts[0].size() >= 2 && IsAsciiLetter(parts[0][0]) && parts[0][1] == u':') {
        // "C:" and "C:name" alike: the drive is the root, the rest a first name.
        result.root = parts[0].substr(0, 2);
        parts[0].erase(0, 2);
    } else if (parts.size() >= 2 && parts[0].empty()) {
        result.root = u"\\";  // the root of the current drive
    }
    for (size_t k = next; k < parts.size(); ++k) ApplyName(result.names, parts[k]);
    return result;
}

bool SameFolder(const ComparableFolder& a, const ComparableFolder& b) {
    return a.root == b.root && a.names == b.names;
}

template <int N>
size_t LongestEntry(const PathList<N>& list) {
    size_t longest = 0;
    for (int i = 0; i < list.count && i < N; ++i) {
        size_t length = strnlen(list.entries[i], kPathSize);
        if (length > longest) longest = length;
    }
    return longest;
}

}  // namespace

void TrimTrailingSpaces(char* folder) {
    size_t length = strnlen(folder, kPathSize);
    while (length > 1 && folder[length - 1] == ' ') folder[--length] = '\0';
}

void ToWorkingSeparators(char* folder, char* nativeForm) {
    for (size_t k = 0; k < kPathSize; ++k) {
        nativeForm[k] = folder[k];
        if (folder[k] == '\\' && !IsDoubleByteTrail(folder, k)) folder[k] = '/';
        if (folder[k] == '/') nativeForm[k] = '\\';
    }
    nativeForm[kPathSize - 1] = '\0';
}

bool AppendWorkingSeparator(char* folder) {
    size_t length = strnlen(folder, kPathSize);
    if (length > 0 && folder[length - 1] == '/') return true;
    if (length + 1 >= kPathSize) return false;
    folder[length] = '/';
    folder[length + 1] = '\0';
    return true;
}

void RestoreNativeSeparators(char* folder) {
    for (size_t k = 0; k < kPathSize; ++k) {
        if (folder[k] == '/') folder[k] = '\\';
    }
    const size_t length = strnlen(folder, kPathSize);
    if (EndsWithSeparator(folder, length)) folder[length - 1] = '\0';
}

bool JoinInstallPath(char* out, const char* folder, const char* entry, bool skipLeadingSlash) {
    if (skipLeadingSlash && entry[0] == '/') ++entry;
    const size_t folderLength = strnlen(folder, kPathSize);
    const size_t entryLength = strnlen(entry, kPathSize);
    out[0] = '\0';
    if (folderLength + entryLength >= kPathSize) return false;
    memcpy(out, folder, folderLength);
    memcpy(out + folderLength, entry, entryLength);
    out[folderLength + entryLength] = '\0';
    return true;
}

bool BuildFolderCommand(char* out, size_t outSize, const char* folder, const char* entry) {
    const char* blank = strchr(entry, ' ');
    const size_t programLength = blank ? static_cast<size_t>(blank - entry) : strlen(entry);
    const char* arguments = blank ? blank + 1 : "";
    const size_t folderLength = strlen(folder);
    const size_t argumentsLength = strlen(arguments);
    // quote, folder, program, quote, blank, arguments, terminator
    const size_t needed = 1 + folderLength + programLength + 2 + argumentsLength + 1;
    if (outSize == 0) return false;
    out[0] = '\0';
    if (needed > outSize) return false;
    char* p = out;
    *p++ = '"';
    memcpy(p, folder, folderLength);
    p += folderLength;
    memcpy(p, entry, programLength);
    p += programLength;
    *p++ = '"';
    *p++ = ' ';
    memcpy(p, arguments, argumentsLength);
    p += argumentsLength;
    *p = '\0';
    return true;
}

bool FolderFitsEveryEntry(const char* folder, const InstallManifest& manifest) {
    const size_t longest = std::max(LongestEntry(manifest.payloadFiles), LongestEntry(manifest.staleFiles));
    return strnlen(folder, kPathSize) + longest < kPathSize;
}

bool IsBlankFolder(const char* folder) {
    for (size_t k = 0; k < kPathSize && folder[k]; ++k) {
        if (folder[k] != ' ') return false;
    }
    return true;
}

bool InstallFolderAccepted(const char* installDir, const InstallManifest& manifest) {
    char folder[kPathSize] = {};
    std::memcpy(folder, installDir, strnlen(installDir, kPathSize - 1));
    TrimTrailingSpaces(folder);
    char nativeForm[kPathSize];
    ToWorkingSeparators(folder, nativeForm);
    return !IsBlankFolder(folder) && AppendWorkingSeparator(folder) && FolderFitsEveryEntry(folder, manifest);
}

bool IsProtectedFolder(const std::u16string& folder, const SystemFolderList& systemFolders) {
    const ComparableFolder comparable = ToComparable(folder);
    // A root with no name below it: "C:\", "C:", "\", a share. (A relative
    // "." has no root; it is taken where Windows resolves it.)
    if (!comparable.root.empty() && comparable.names.empty()) return true;
    for (const std::u16string& system : systemFolders) {
        if (!system.empty() && SameFolder(comparable, ToComparable(system))) return true;
    }
    return false;
}

bool IsRelativeFolder(const std::u16string& folder) {
    const bool drive = folder.size() >= 3 && IsAsciiLetter(folder[0]) && folder[1] == u':' && IsSeparator(folder[2]);
    const bool share = folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1]);
    return !drive && !share;
}
