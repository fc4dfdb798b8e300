#pragma once
// The install worker's rules for the install folder text, over code page 936
// bytes: trimming, the "/" working form, the native "\" form, and bounded path
// joining. No Windows calls here.

#include <cstddef>
#include <string>
#include <vector>

#include "manifest/gbk_text.h"
#include "manifest/install_manifest.h"

// Replaces trailing spaces with NUL; the first character always stays.
void TrimTrailingSpaces(char* folder);

// Copies the kPathSize bytes of folder into nativeForm and turns every "\"
// separator of folder into "/"; nativeForm keeps "\" everywhere. A "\" that is
// the second byte of a double-byte character is left alone in both.
void ToWorkingSeparators(char* folder, char* nativeForm);

// Appends "/" unless folder already ends in one; false (folder unchanged) when
// there is no room for it.
bool AppendWorkingSeparator(char* folder);

// Every "/" becomes "\", then one trailing "\" separator is dropped, so that the
// folder is a plain Windows path.
void RestoreNativeSeparators(char* folder);

// out = folder + entry (a leading "/" of entry skipped when skipLeadingSlash).
// False, with out empty, when the result does not fit kPathSize bytes.
bool JoinInstallPath(char* out, const char* folder, const char* entry, bool skipLeadingSlash);

// A manifest command entry: up to its first blank the program file, the rest
// its arguments. out = "\"" folder program "\" " arguments, bounded by outSize.
bool BuildFolderCommand(char* out, size_t outSize, const char* folder, const char* entry);

// Room for the command of any folder and any entry (each below kPathSize
// bytes): two quotes, the folder, the entry with its blank, the terminator.
// So every accepted folder runs its post-install commands.
constexpr size_t kFolderCommandSize = 2 * kPathSize + 2;

// Whether a folder (in its working form, ending in "/") leaves room for every
// payload and stale-file entry; its commands always fit kFolderCommandSize.
bool FolderFitsEveryEntry(const char* folder, const InstallManifest& manifest);

// A folder text with nothing but blanks names no folder at all.
bool IsBlankFolder(const char* folder);

// Whether the install worker will take installDir (kPathSize bytes, its
// native form) as it stands: it names a folder, and that folder leaves room
// for every entry. The wizard asks this before it makes any folder, so that a
// folder the worker would refuse is refused with a message on the page rather
// than after a progress page that installed nothing.
bool InstallFolderAccepted(const char* installDir, const InstallManifest& manifest);

// The folders of this machine an install must keep out of, and the names it
// answers to as a server, as the system names them. The stale-file list would
// delete other programs' files in any of these folders.
struct MachineFolders {
    // Never an install folder themselves: system, Program Files, ProgramData,
    // the user's profile. A folder below them is fine.
    std::vector<std::u16string> itself;
    // Windows: neither it nor any folder inside it, at any depth; Windows and
    // its updates own all of it.
    std::vector<std::u16string> windows;
    // Users: neither it nor a folder directly inside it (every profile, Public,
    // Default); a folder deeper down ("C:\Users\Public\Games\kelvor") is fine.
    std::vector<std::u16string> users;
    // This computer's own names; "localhost", "127.0.0.1" and "[::1]" need no listing.
    std::vector<std::u16string> computerNames;
};

// Whether folder must not be an install folder: a drive root or bare drive
// ("C:\", "C:", "\", "\\server\share\"), a device path ("\\.\...",
// "\\?\GLOBALROOT\...", any "\\?\" form but a drive or "UNC\"), or one of the
// folders of machine as its fields say. A folder named through an
// administrative share of this computer ("\\localhost\C$\x") is judged as
// the local folder it names ("C:\x"); ADMIN$ is the Windows folder. Both
// sides are compared as Windows resolves them: "/" or "\" alike, doubled and
// trailing separators dropped, "." and ".." parts applied, trailing dots and
// blanks of a name dropped, "\\?\" and "\\?\UNC\" prefixes read, ASCII
// letters without regard to case (the Windows side folds the others for both
// texts first). UTF-16, so that a name code page 936 has no form for can be
// compared too.
bool IsProtectedFolder(const std::u16string& folder, const MachineFolders& machine);

// Whether Windows would resolve the folder against a current folder: it
// neither starts with a drive and a separator ("C:\") nor with two
// separators ("\\server\share").
bool IsRelativeFolder(const std::u16string& folder);
