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

// Whether path exists and is a junction or symbolic link.
bool IsLink(const wchar_t* path);

// Removes the junction or symbolic link at path as a link (a folder link or a
// file link), never what it points at. True when nothing is left at path.
bool RemoveLink(const wchar_t* path);

// Every name of path after base (a folder and a file below it, base included
// as written at the start of path) that is a link is removed as a link, so
// that the folders can be made anew as real ones and the file is never written
// through a link. base itself may be a link: the user chose it. False, with a
// folder-error line in the install log, when a link stays: nothing may then be
// written to path.
bool MakeFoldersBelowReal(const wchar_t* base, const wchar_t* path);
