#include "install_folder_rules.h"

#include <cstring>
#include <algorithm>

namespace {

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
