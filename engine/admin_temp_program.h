#pragma once
// A program that this elevated process writes and then starts (the statistics
// reporter, the uninstaller's temporary copy). The user's %TEMP% is no place
// for it: every program of that user can write there, put a DLL beside it
// that the elevated program would load, or swap the file before it starts.
// So the file goes into a fresh folder of its own below %TEMP%, created in one
// step with an access list that lets only SYSTEM and Administrators write, and
// folder and file stay open against writes, renames and deletion for as long
// as this object lives: keep it until the program has started. Both are
// deleted at the next restart of Windows, the file first, so that the folder
// is empty by its turn.

#include <windows.h>

#include <string>

class AdminTempProgram {
public:
    AdminTempProgram() = default;
    AdminTempProgram(const AdminTempProgram&) = delete;
    AdminTempProgram& operator=(const AdminTempProgram&) = delete;
    ~AdminTempProgram();  // lets go of folder and file; they stay until the restart

    // Writes size bytes into a fresh file named as GetTempFileName names them
    // (the first three characters of prefix, hexadecimal digits, ".tmp") in a
    // fresh folder below %TEMP%. False when any step failed: then nothing may be
    // started from Path().
    bool Write(const wchar_t* prefix, const void* bytes, DWORD size);

    const std::wstring& Path() const { return path; }      // the program file
    const std::wstring& Folder() const { return folder; }  // its folder, no trailing separator

private:
    bool WriteHeld(const wchar_t* prefix, const void* bytes, DWORD size);

    HANDLE folderHandle = INVALID_HANDLE_VALUE;
    HANDLE fileHandle = INVALID_HANDLE_VALUE;
    std::wstring folder;
    std::wstring path;
};
