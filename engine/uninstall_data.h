#pragma once
// The uninstall data file "uninstall.dat": raw code page 936 bytes, every
// field NUL-padded to its size. Its first two fields have the sizes of the
// identification (64) and application-id (128) fields at the head of an Inno
// Setup uninstall log ("unins000.dat"), so one reader serves both kinds.

#include <cstddef>
#include <string>
#include <vector>

#include "manifest/install_manifest.h"

constexpr size_t kIdentificationFieldSize = 64;
constexpr size_t kNameFieldSize = 128;
constexpr size_t kCommandRecordSize = 128;

// The whole file: shortcutName + ".lnk", productName, then the first 128 bytes
// of every uninstall command (a longer command fills its record without a NUL).
std::string BuildUninstallData(const InstallManifest& manifest);

// The two leading fields of either kind of file, each up to its first NUL or
// the end of the field; a short file gives what could be read.
struct UninstallDataHead {
    std::string identification;
    std::string name;
};
UninstallDataHead ParseUninstallDataHead(const std::string& bytes);

// The whole file as the uninstaller reads it back: the shortcut file name,
// the product name and the command records, each up to its first NUL.
struct UninstallRecords {
    std::string shortcutFile;
    std::string productName;
    std::vector<std::string> commands;
};

// False for bytes not in the layout BuildUninstallData writes: shorter than
// the two names, a command area that is not whole records, or an empty name.
bool ParseUninstallData(const std::string& bytes, UninstallRecords& records);

// An Inno Setup log: the converted identification begins with exactly "Inno".
bool IsInnoIdentification(const std::u16string& identification);

// A field may name a file to delete only when it is a bare file name: not
// empty, no "\", "/" or ":", and not "." or "..".
bool IsPlainFileName(const std::u16string& name);

// The desktop shortcut an earlier installation's name field stands for: the
// name followed by ".lnk", when the name itself is a bare file name (so that
// "." or ".." is caught before ".lnk" makes it look like one); else empty.
std::u16string ShortcutFileOfName(const std::u16string& name);
