#pragma once
// The uninstaller removes its own file the way established uninstallers do.
// A running program's file cannot be deleted, so the program in the install
// folder (the first run) copies itself to a temporary file and lets the copy
// (the second run) do the uninstall. The copy hands its exit code back through
// a pipe, the first run exits with it, and the copy then deletes the first
// run's file and the install folder once they are free. The copy sits in a
// folder of its own below the Windows folder's "Temp" that only administrators
// can write (admin_temp_program.h), and runs only when its image is that file.
//
// Who deletes what, when: the copy deletes the first run's file and the
// install folder once the first run has ended. Nothing outlives the copy, and
// no running program's file can be deleted, so the copy's own file and folder
// are the one thing left for the next restart of Windows: the first run
// schedules them when it lets go of the copy while the copy still runs. A
// copy that never started, or ended without handing back a code, is deleted
// at once.

#include <windows.h>

#include <string>

struct SecondRun {
    bool active = false;
    HANDLE resultPipe = nullptr;  // inherited write end
    HANDLE firstRun = nullptr;    // inherited, to wait for
    std::wstring firstProgram;    // the uninstaller in the install folder
};

// Reads the second run's arguments from this program's command line.
SecondRun ReadSecondRun();

// First run: starts the temporary copy with quiet passed on, and gives the
// exit code it hands back. False when no copy could be started; the caller
// then uninstalls in place.
bool RunTemporaryCopy(const std::wstring& ownProgram, bool quiet, int& exitCode);

// Second run: gives the first run its exit code (it ends then).
void HandBackExitCode(SecondRun& run, int exitCode);

// Deletes program and then its folder when that is empty. In the second run it
// first waits for the first run to end. A file that cannot go now (still
// running) is deleted at the next restart, the folder after it; a failure
// leaves a line in the install log.
void RemoveUninstallerFile(const SecondRun& run, const std::wstring& program);
