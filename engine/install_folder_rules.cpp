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
// and then "\" and each of its names, ASCII letters in upper case. Plain text
// rather than lists of names: the installer carries every byte of this code.
struct ComparableFolder {
    std::u16string text;
    size_t rootLength = 0;
    // A device path, or the Windows folder's own share: refused whatever the lists say.
    bool refusedOutright = false;
    bool HasNames() const { return text.size() > rootLength; }
};

std::u16string UpperAscii(const std::u16string& text) {
    std::u16string upper = text;
    for (char16_t& c : upper) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return upper;
}

// "." stays where it is, ".." goes up but never above the root; a name loses
// its trailing dots and blanks, and a name left empty is no name.
void ApplyName(ComparableFolder& folder, std::u16string name) {
    if (name == u".") return;
    if (name == u"..") {
        if (folder.HasNames()) folder.text.erase(folder.text.rfind(u'\\'));
        return;
    }
    while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
    if (!name.empty()) folder.text += u'\\' + name;
}

// The next name of text from at (separators before it skipped); at moves past it.
std::u16string NextName(const std::u16string& text, size_t& at) {
    while (at < text.size() && text[at] == u'\\') ++at;
    const size_t end = std::min(text.find(u'\\', at), text.size());
    std::u16string name = text.substr(at, end - at);
    at = end;
    return name;
}

// "\\.\x" names a device, and so does every "\\?\x" but a drive ("\\?\C:\x")
// or a share ("\\?\UNC\server\share"): "\\?\GLOBALROOT\Device\...",
// "\\?\Volume{...}\". Which folder they reach cannot be told from the text.
bool IsDevicePath(const std::u16string& text) {
    if (text.compare(0, 4, u"\\\\.\\") == 0) return true;
    if (text.compare(0, 4, u"\\\\?\\") != 0) return false;
    const bool drive = text.size() >= 6 && IsAsciiLetter(text[4]) && text[5] == u':';
    return !drive && text.compare(4, 4, u"UNC\\") != 0;
}

// Whether a server name (upper case) is this computer: through the loopback
// names every Windows answers to, or one of its own names.
bool IsThisComputer(const std::u16string& server, const std::vector<std::u16string>& computerNames) {
    if (server == u"LOCALHOST" || server == u"127.0.0.1" || server == u"[::1]") return true;
    for (const std::u16string& name : computerNames) {
        if (!name.empty() && server == UpperAscii(name)) return true;
    }
    return false;
}

// An administrative share of a drive: one letter and "$" ("C$" is all of C:).
bool IsDriveShare(const std::u16string& share) {
    return share.size() == 2 && IsAsciiLetter(share[0]) && share[1] == u'$';
}

ComparableFolder ToComparable(const std::u16string& folder, const std::vector<std::u16string>& computerNames) {
    std::u16string text;
    for (char16_t c : folder) text += IsSeparator(c) ? u'\\' : c;
    text = UpperAscii(text);
    ComparableFolder result;
    if (IsDevicePath(text)) {
        result.refusedOutright = true;
        return result;
    }
    // "\\?\C:\x" names C:\x; "\\?\UNC\server\share" names \\server\share.
    if (text.compare(0, 4, u"\\\\?\\") == 0) {
        if (text.compare(4, 4, u"UNC\\") == 0) {
            text.replace(0, 8, u"\\\\");
        } else {
            text.erase(0, 4);
        }
    }
    size_t at = 0;
    if (text.compare(0, 2, u"\\\\") == 0) {
        // A share: the server and the share name are part of its root, but a
        // drive's administrative share of this computer is that drive's root,
        // and its ADMIN$ the Windows folder.
        at = 2;
        const std::u16string server = NextName(text, at);
        const std::u16string share = NextName(text, at);
        const bool local = IsThisComputer(server, computerNames);
        if (local && IsDriveShare(share)) {
            result.text = {share[0], u':'};
        } else if (local && share == u"ADMIN$") {
            result.refusedOutright = true;
            return result;
        } else {
            result.text = u"\\\\" + server;
            if (!share.empty()) result.text += u'\\' + share;
        }
    } else if (text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == u':') {
        // "C:" and "C:name" alike: the drive is the root, the rest a first name.
        result.text = text.substr(0, 2);
        at = 2;
        if (at < text.size() && text[at] != u'\\') text.insert(at, 1, u'\\');
    } else if (!text.empty() && text[0] == u'\\') {
        result.text = u"\\";  // the root of the current drive
    }
    result.rootLength = result.text.size();
    while (at < text.size()) ApplyName(result, NextName(text, at));
    return result;
}

// How many names folder has below other (both comparable texts): 0 for other
// itself, -1 when folder is neither other nor inside it.
int NamesBelow(const std::u16string& folder, const std::u16string& other) {
    if (other.empty() || folder.compare(0, other.size(), other) != 0) return -1;
    if (folder.size() == other.size()) return 0;
    if (folder[other.size()] != u'\\') return -1;
    return static_cast<int>(std::count(folder.begin() + other.size(), folder.end(), u'\\'));
}

// The fewest names folder has below any folder of list; -1 when it is below none.
int FewestNamesBelow(const std::u16string& folder, const std::vector<std::u16string>& list) {
    int fewest = -1;
    for (const std::u16string& entry : list) {
        const int names = NamesBelow(folder, ToComparable(entry, {}).text);
        if (names >= 0 && (fewest < 0 || names < fewest)) fewest = names;
    }
    return fewest;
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

bool IsProtectedFolder(const std::u16string& folder, const MachineFolders& machine) {
    const ComparableFolder comparable = ToComparable(folder, machine.computerNames);
    if (comparable.refusedOutright) return true;
    // A root with no name below it: "C:\", "C:", "\", a share. (A relative
    // "." has no root; it is taken where Windows resolves it.)
    if (comparable.rootLength > 0 && !comparable.HasNames()) return true;
    const std::u16string& text = comparable.text;
    if (FewestNamesBelow(text, machine.itself) == 0) return true;
    if (FewestNamesBelow(text, machine.windows) >= 0) return true;
    const int belowUsers = FewestNamesBelow(text, machine.users);
    return belowUsers == 0 || belowUsers == 1;
}

bool IsRelativeFolder(const std::u16string& folder) {
    const bool drive = folder.size() >= 3 && IsAsciiLetter(folder[0]) && folder[1] == u':' && IsSeparator(folder[2]);
    const bool share = folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1]);
    return !drive && !share;
}
