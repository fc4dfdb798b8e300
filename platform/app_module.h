#pragma once
// The process-wide application module: the instance handle and a lock for the
// tables the window framework keeps per thread.

#include <windows.h>

class CAppModule {
public:
    CAppModule() = default;
    CAppModule(const CAppModule&) = delete;
    CAppModule& operator=(const CAppModule&) = delete;

    bool Init(HINSTANCE instance);
    void Term();

    HINSTANCE GetModuleInstance() const { return instance; }
    void Lock() { EnterCriticalSection(&lock); }
    void Unlock() { LeaveCriticalSection(&lock); }

private:
    HINSTANCE instance = nullptr;
    CRITICAL_SECTION lock{};
    bool initialised = false;
};

extern CAppModule appModule;
