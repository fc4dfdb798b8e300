#pragma once
// The install worker: the one routine that changes the machine. It runs the
// whole install in a fixed order on a thread of its own and raises installDone
// as its very last act.

#include <windows.h>

#include <cstdint>

// Thread routine; the parameter is workerParam: non-zero allows the shortcut step.
DWORD WINAPI InstallWorkerThread(void* workerParam);

// The same, on the calling thread.
void RunInstall(int32_t workerParam);

// Starts the worker thread; the handle is not kept (the worker is polled through installDone).
void StartInstallWorker(int32_t workerParam);

extern const wchar_t kMakerKey[];
