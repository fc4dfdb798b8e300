#include "platform/session_end.h"

#include <atomic>

namespace {

// Read by the window procedures of every thread; set and cleared by the progress page.
std::atomic<HWND> holdingWindow{nullptr};

}  // namespace

void HoldSessionEnd(HWND window, const wchar_t* reason) {
    holdingWindow = window;
    ShutdownBlockReasonCreate(window, reason);
}

void ReleaseSessionEnd() {
    const HWND window = holdingWindow.exchange(nullptr);
    if (window) ShutdownBlockReasonDestroy(window);
}

bool SessionEndHeld() { return holdingWindow.load() != nullptr; }
