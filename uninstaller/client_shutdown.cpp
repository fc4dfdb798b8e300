#include "uninstaller/client_shutdown.h"

#include "engine/running_client.h"

namespace {

// The client's close request: WM_CLOSE with wParam 1.
void PostCloseRequest(HWND window) { PostMessageW(window, WM_CLOSE, 1, 0); }

// Asks the client of this marked main window to close and waits for its process.
bool CloseClientWindow(HWND main, DWORD waitMs) {
    DWORD processId = 0;
    GetWindowThreadProcessId(main, &processId);
    HANDLE process = processId ? OpenProcess(SYNCHRONIZE, FALSE, processId) : nullptr;

    PostCloseRequest(main);
    if (HWND second = FindChildWindowByProperty(main, kClientSecondWindowMark)) PostCloseRequest(second);

    if (process) {
        const bool exited = WaitForSingleObject(process, waitMs) == WAIT_OBJECT_0;
        CloseHandle(process);
        return exited;
    }
    // A client whose process cannot be watched counts as gone once its marked window is.
    constexpr DWORD kPollMs = 100;
    for (DWORD waited = 0; IsWindow(main) && waited < waitMs; waited += kPollMs) Sleep(kPollMs);
    return !IsWindow(main);
}

}  // namespace

bool CloseRunningClient(DWORD waitMs) {
    // Every running copy holds files of the install folder; each is closed in turn.
    constexpr int kMostClients = 16;
    for (int i = 0; i < kMostClients; ++i) {
        HWND main = FindWindowByProperty(kClientMainWindowMark);
        if (!main) return true;
        if (!CloseClientWindow(main, waitMs)) return false;
    }
    return FindWindowByProperty(kClientMainWindowMark) == nullptr;
}
