#pragma once
// Program files below the install folder that the install did not write. A
// program the installer or the uninstaller starts there as administrator finds
// a DLL beside it before the system's (version.dll, winmm.dll and any other
// name that is no KnownDLL), so a user who could change the folder before the
// install could have his code run as administrator. In a folder that was not
// already the installer's, every program file that is no payload entry is
// removed before any program runs from it; in one that was (owned by
// Administrators with the locked access list), only administrators could have
// put it there.

#include <string>
#include <vector>

#include "platform/held_folder.h"

// Below the held install folder (nativeFolder its path, for the log), removes
// every file whose content is a Windows program ("MZ" at its start: an EXE or
// DLL whatever its name) and whose path is no payload entry, and every link
// (a link as a link; its target stays), each with a line
// "removed a program the install did not write <path>" and the code of the
// removal (0 when it went). Does nothing when folderWasInstallers. keep names
// files to leave all the same ("/" separated below the install folder): the
// install's own new files of held names, which replace them at the next restart.
void RemoveForeignPrograms(const HeldFolder& installFolder, const wchar_t* nativeFolder, bool folderWasInstallers,
                           const std::vector<std::wstring>& keep = {});
