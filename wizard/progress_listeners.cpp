#include "wizard/progress_listeners.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex listenersLock;
std::vector<HWND> listeners;  // in the order they were added; no repeats

}  // namespace

void AddProgressListener(HWND window) {
    if (!IsWindow(window)) return;
    std::lock_guard<std::mutex> hold(listenersLock);
    if (std::find(listeners.begin(), listeners.end(), window) == listeners.end())
        listeners.push_back(window);
}

void RemoveProgressListener(HWND window) {
    std::lock_guard<std::mutex> hold(listenersLock);
    listeners.erase(std::remove(listeners.begin(), listeners.end(), window), listeners.end());
}

// Posting never waits for the receiver, so holding the lock here cannot stall
// on a slow listener.
void NotifyProgressListeners(int value) {
    std::lock_guard<std::mutex> hold(listenersLock);
    for (HWND window : listeners)
        PostMessageW(window, MSG_INSTALL_PROGRESS, static_cast<WPARAM>(value), 0);
}
