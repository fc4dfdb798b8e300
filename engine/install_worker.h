#pragma once
// The install worker: the one routine that changes the machine. It runs the
// whole install in a fixed order on a thread of its own and raises installDone
// as its very last act.

#include <windows.h>

#include <cstdint>

// Thread routine; the parameter is workerParam: non-zero allows the shortcut step.
DWORD WINAPI InstallWorkerThread(void* workerParam);

// The same, on the calling thread. False when the folder was refused and
// nothing was installed (the install log has a line with the folder).
bool RunInstall(int32_t workerParam);

// Why the last install in this process stopped before it could finish (None
// while it runs, once it finished, or when it refused the folder): read once
// installDone is seen.
enum class InstallStop { None, DamagedPayload, NoRoom, WriteFailed };
InstallStop InstallStopReason();

// Starts the worker thread; its starter polls installDone.
void StartInstallWorker(int32_t workerParam);

// Whether the worker has been started in this process (from any thread): the
// pages then let no quit end the process.
bool InstallWorkerStarted();

// Waits, once installDone is seen, for the worker thread to end, so that the
// process ends with its exit code from a single thread (under Wine a worker
// still exiting could otherwise decide the process's exit status). True when
// the worker installed, false when it refused the folder.
bool JoinInstallWorker();

extern const wchar_t kMakerKey[];
