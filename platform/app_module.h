#pragma once
// The process-wide application module: the instance handle, and the tables the
// window framework keeps per thread under one lock: the running message loop of
// each thread and the object a thread is creating a window for.

#include <windows.h>

#include <map>
#include <vector>

class CMessageLoop;

class CAppModule {
public:
    CAppModule();
    ~CAppModule();
    CAppModule(const CAppModule&) = delete;
    CAppModule& operator=(const CAppModule&) = delete;

    bool Init(HINSTANCE instance);
    void Term();

    HINSTANCE GetModuleInstance() const { return instance; }
    void Lock() { EnterCriticalSection(&lock); }
    void Unlock() { LeaveCriticalSection(&lock); }

    // A thread's loop is registered only while it runs; one per thread.
    bool AddMessageLoop(CMessageLoop* loop);
    bool RemoveMessageLoop();
    CMessageLoop* GetMessageLoop(DWORD threadId = GetCurrentThreadId());

    // Window creation data: the object a window is being created for, handed
    // from the creating call to the window's first message on the same thread.
    void AddCreateWndData(void* object);
    void* ExtractCreateWndData();

private:
    HINSTANCE instance = nullptr;
    CRITICAL_SECTION lock{};
    bool initialised = false;
    std::map<DWORD, CMessageLoop*> loops;
    std::map<DWORD, std::vector<void*>> creating;
};

extern CAppModule appModule;
