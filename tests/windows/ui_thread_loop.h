#pragma once
// The test thread as the wizard host's UI thread: its message loop registered
// with the application module before a page is made, and its queue run for a
// while so that fades, timers and posted clicks take effect.

#include <windows.h>

#include "platform/app_module.h"
#include "platform/message_loop.h"

class UiThreadLoop {
public:
    UiThreadLoop() {
        appModule.Init(GetModuleHandleW(nullptr));
        appModule.AddMessageLoop(&loop);
    }
    ~UiThreadLoop() { appModule.RemoveMessageLoop(); }
    UiThreadLoop(const UiThreadLoop&) = delete;
    UiThreadLoop& operator=(const UiThreadLoop&) = delete;

    CMessageLoop loop;
};

// Dispatches the thread's messages for ms milliseconds (the registered loop's
// filters are not asked).
inline void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < ms) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}
