#pragma once
// A modal dialog run the way a page or the install worker runs one: DoModal on
// a thread of its own, ownerless, while the test thread looks at it and
// answers it.

#include <windows.h>

#include <atomic>
#include <thread>

// Runs a dialog's DoModal on a new thread and waits until its window is shown
// (a modal dialog shows itself after WM_INITDIALOG).
class ModalRun {
public:
    template <class TDialog, class... Args>
    void Start(Args... args) {
        thread = std::thread([this, args...] {
            threadId = GetCurrentThreadId();
            TDialog dialog(args...);
            result = dialog.DoModal(nullptr);
        });
        for (int i = 0; i < 2000 && !(dialog = ShownDialog()); ++i) Sleep(10);
    }
    INT_PTR Finish() {
        thread.join();
        return result;
    }
    HWND dialog = nullptr;

private:
    static BOOL CALLBACK TakeVisibleWindow(HWND window, LPARAM out) {
        if (!IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
    }
    HWND ShownDialog() const {
        if (!threadId) return nullptr;
        HWND found = nullptr;
        EnumThreadWindows(threadId, TakeVisibleWindow, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    std::thread thread;
    std::atomic<DWORD> threadId{0};
    INT_PTR result = -1;
};
