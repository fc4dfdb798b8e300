#pragma once
// The three file primitives of the install: a resource written to a file, the
// folders a path needs, and the removal of a folder tree.

// Writes resource (number, type) of this program to path, replacing the file.
// A missing resource leaves an empty file and counts as success; false when
// the file cannot be created or not every byte reached it.
bool WriteResourceFile(int number, const wchar_t* type, const wchar_t* path);

// Creates every folder named before a separator of path, "/" separators first,
// then "\" ones; the text after the last separator is never created. Returns
// false at the first folder that cannot be created; on a "/" separator that
// failure also leaves a folder-error line in the install log.
bool CreateParentFolders(const wchar_t* path);

// Deletes a folder with everything inside, depth first, ignoring failures. A
// junction or symbolic link is removed as a link: its target is left alone.
void DeleteFolderTree(const wchar_t* path);
