#pragma once
// Starting the programs the installer runs: each in a new console, shown
// normally, with no inherited handles, and waited for a bounded time only.
// Nothing here shows a message or stops the install.

#include <windows.h>

#include "platform/held_folder.h"
#include "platform/native_machine.h"

constexpr unsigned kWideRunWaitMs = 3000;
constexpr unsigned kNarrowRunWaitMs = 1000;

// Runs a UTF-16 command line (no application name) and waits at most 3000 ms;
// a child that runs longer keeps running. Nothing is returned: a program that
// does not start is simply skipped. A program below the install folder
// (installDir: the post-install commands, the icon animation) runs only when
// it is the file this install wrote at that name (written_payload.h), held
// until it has started and resumed only when its image is that file; another
// is not run, and the install log names it. Programs elsewhere run as given.
void RunAndWait(const wchar_t* commandLine);

// Starts commandLine, whose program is the file held by held (sharing reading
// only: it cannot change meanwhile), and waits at most 3000 ms. It runs only
// when the new process's image is that file (held_program.h).
void RunHeldAndWait(HANDLE held, const wchar_t* commandLine);

// The same for a narrow (code page 936) command line of at most 1199 bytes,
// waited for at most 1000 ms. A longer command is not run.
void RunAndWait(const char* commandLine);

// Runs the statistics reporter (resource "EXE" 3001) once with eventArgument:
// from a fresh temporary file named after prefix (its first three characters)
// in a folder below the Windows folder's "Temp" that only administrators can
// write (admin_temp_program.h), both deleted at the next restart of Windows.
// Runs only when its image is that file; nothing is reported where no such
// folder can be made (a volume that keeps no access lists). Waits at most 1000 ms.
void ReportInstallEvent(const char* eventArgument, const char* prefix);

// Runs the accepted extra-software offers and reports the declined ones ("Col").
void RunExtraSoftware();

// Starts the icon-animation program of the system's machine from installDir
// with the shortcut name; waits at most 3000 ms.
void StartIconAnimation();

// Whether the icon animation to start is the x64 program "ZIDuver64.exe": on
// x64 Windows only. Every other system gets the x86 "ZIDuver.exe", which they
// all run: Windows on ARM runs x86 programs, while only Windows 11 on ARM
// emulates x64 ones (Windows 10 on ARM cannot start ZIDuver64.exe).
bool IconAnimationIsX64(NativeMachine machine);

// Writes "config\subSalesID.txt" below heldFolder (the install folder
// installFolder, held) from the sales id in the installer's own file name,
// relative to the held folders and never through a link, encoded by
// "js.dll" of installFolder (only the
// file this install wrote there, written_payload.h). True when
// the encoder succeeded (whether or not the file could then be written);
// false, with the file left as it was, when there is no sales id, the library
// or its export is missing, or the encoder reports a failure.
bool WriteSubSalesId(const HeldFolder& heldFolder, const wchar_t* installFolder);

// Appends "\" to installDir and starts installDir + clientFileName without
// waiting, as the signed-in user: as a child of the desktop shell
// (platform/desktop_shell.h), with the shell's token and the system folder as
// its current folder. A shell that cannot be opened (another user's) means no
// client, with a line in the install log; where no shell window exists the
// client starts as the installer's child. Only the file this install wrote at
// that name is started (written_payload.h).
void LaunchClient(const wchar_t* clientFileName);
