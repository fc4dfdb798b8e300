#pragma once
// Removing files of the install folder by their relative entries without ever
// following a link: the stale-file list before an install, and the
// uninstaller's removal of what the install wrote.

#include <vector>

#include "platform/held_folder.h"

// Deletes every entry of the stale-file list below the held install folder,
// relative to held folders: an entry ending in "/" is a folder removed with
// everything inside, any other a single file (a folder at a file entry's name,
// or a file at a folder entry's, stays); a leading "/" is ignored. A link
// is removed as a link; an entry below a link is left alone. Missing entries
// are skipped; failures are ignored. results, when given, gets each entry's
// outcome, by its place in the list (ERROR_SUCCESS also for a missing entry and
// for a file whose deletion waits for another program to close it).
void RemoveStaleFiles(const HeldFolder& installFolder, std::vector<DWORD>* results = nullptr);
