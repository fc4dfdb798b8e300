#pragma once
// The install worker: the one routine that changes the machine. It runs the
// whole install in a fixed order on a thread of its own and raises installDone
// as its very last act.

#include <windows.h>

#include <cstdint>

// Asks the user whether to make the desktop, Quick Launch and taskbar
// shortcuts; true for yes. A build that forces the silent install asks at the
// shortcut step. The engine shows no window of its own: whoever starts the
// worker hands it the question. Without one nothing is asked and no shortcut
// is made in that build.
using ShortcutQuestion = bool (*)();

// The whole install on the calling thread; workerParam non-zero allows the
// shortcut step. False when the folder was refused and nothing was installed
// (the install log has a line with the folder), or the install stopped.
bool RunInstall(int32_t workerParam, ShortcutQuestion askShortcuts);

// Why the last install in this process stopped before it could finish (None
// while it runs and once it finished): read once installDone is seen. A
// refused folder (blank, too long, a system folder, a link, or one that could
// not be made, held or made the installer's) is a stop too: nothing was
// installed there.
enum class InstallStop { None, RefusedFolder, DamagedPayload, NoRoom, WriteFailed };
InstallStop InstallStopReason();

// Starts RunInstall on a thread of its own; its starter polls installDone.
void StartInstallWorker(int32_t workerParam, ShortcutQuestion askShortcuts);

// Whether the worker has been started in this process (from any thread): the
// pages then let no quit end the process.
bool InstallWorkerStarted();

// Waits, once installDone is seen, for the worker thread to end, so that the
// process ends with its exit code from a single thread (under Wine a worker
// still exiting could otherwise decide the process's exit status). True when
// the last install in this process installed, false when it refused the
// folder or stopped.
bool JoinInstallWorker();

extern const wchar_t kMakerKey[];
