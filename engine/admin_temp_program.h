#pragma once
// A program that this elevated process writes and then starts (the statistics
// reporter, the uninstaller's temporary copy). The user's %TEMP% is no place
// for it: the user decides where it lies (the environment of the user's own
// registry hive, a junction on the way that can be re-pointed), every program
// of that user can write there, and on a FAT or exFAT volume no access list is
// kept at all. So the file goes into a fresh folder of its own below the
// Windows folder's "Temp", on a volume that keeps access lists, created in one
// step with an access list that lets only SYSTEM and Administrators write. The
// file is made and written relative to the folder's handle, never by a text
// path, and folder and file stay open against writes, renames and deletion
// for as long as this object lives: keep it until the program has started,
// and start it with StartHeldProgram (platform/held_program.h) and Held(), so
// that it runs only when its image is this very file. When the object ends,
// both are deleted: let it end once the program has ended (after the wait
// described for it). Only what cannot be deleted then, the file of a program
// that still runs, is deleted at the next restart of Windows, with its
// folder: every entry of that list reads as "restart pending" to other
// installers and to management tools.

#include <windows.h>

#include <string>

#include "platform/held_folder.h"
#include "platform/owned_handle.h"

class AdminTempProgram {
public:
    AdminTempProgram() = default;
    AdminTempProgram(const AdminTempProgram&) = delete;
    AdminTempProgram& operator=(const AdminTempProgram&) = delete;
    ~AdminTempProgram();  // lets go of folder and file and deletes them, or else schedules that for the restart

    // Writes size bytes into a fresh file named as GetTempFileName names them
    // (the first three characters of prefix, hexadecimal digits, ".tmp") in a
    // fresh folder below the Windows folder's "Temp". False when any step
    // failed, or when that place keeps no access lists: then nothing may be
    // started from Path().
    bool Write(const wchar_t* prefix, const void* bytes, DWORD size);

    const std::wstring& Path() const { return path; }      // the program file
    const std::wstring& Folder() const { return folder; }  // its folder, no trailing separator
    HANDLE Held() const { return fileHandle.Get(); }       // the file, open sharing reading only

private:
    bool WriteHeld(const wchar_t* prefix, const void* bytes, DWORD size);

    HeldFolder folderHeld;
    OwnedHandle fileHandle;
    std::wstring folder;
    std::wstring file;  // the file made, whether or not it may be started
    std::wstring path;  // the file, once it is whole and held
};
