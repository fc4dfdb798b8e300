// The progress page and the finish notice as an install runs them, in a
// process of their own, since the finish notice ends its process.
//   progress_page_child.exe progress <install folder> <record file> <shots prefix>
//     runs the progress page on a thread of its own with a listener window on
//     the main thread. Each progress message is recorded as "<value> <done>",
//     done being installDone as the message arrives; the page's worker param
//     as "worker <param>"; "page found" once closing the page has been tried
//     at the hold. A picture of the screen is taken at the hold at 94
//     (<prefix>-hold.bmp) and while the finish notice shows (<prefix>-finish.bmp);
//     at both moments each visible window of the page's thread is recorded as
//     "hold <width>x<height>" or "finish <width>x<height>", with "+appwindow"
//     appended when it has WS_EX_APPWINDOW.
//   progress_page_child.exe progress-done <record file>
//     the same page and listener with a worker that is done before the page
//     starts (installDone raised at once, nothing installed, no client started).
//   progress_page_child.exe finish <install folder> <launch 0|1> <installed 0|1>
//     shows the finish notice alone, after an install that wrote the client
//     into the folder (installed 1) or refused the folder (0).
// Exit codes: what the pages end the process with; 3 when a modal call
// returned, 4 when the run did not end in time, 5 for bad arguments.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "engine/install_worker.h"
#include "engine/written_payload.h"
#include "manifest/install_manifest.h"
#include "platform/app_module.h"
#include "tests/windows/screen_capture.h"
#include "wizard/finish_dlg.h"
#include "wizard/progress_listeners.h"
#include "wizard/third_main_dlg.h"

namespace {

constexpr DWORD kRunLimitMs = 120000;
// Long enough for the page to sit at 94 for many ticks; the install itself
// takes a fraction of the 8.5 s the page needs to get there.
constexpr DWORD kHoldMs = 1500;
constexpr DWORD kFinishShotDelayMs = 900;  // the notice is then fading in or holding

std::string recordFile;
std::wstring shotsPrefix;
HANDLE reached94 = nullptr;
DWORD pageThread = 0;

void Record(const std::string& line) {
    FILE* file = std::fopen(recordFile.c_str(), "a");
    if (!file) return;
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
}

void TakeShot(const wchar_t* name) { CaptureScreenToBmp((shotsPrefix + name).c_str()); }

BOOL CALLBACK RecordShownWindow(HWND window, LPARAM moment) {
    if (!IsWindowVisible(window)) return TRUE;
    RECT place = {};
    GetWindowRect(window, &place);
    const bool appWindow = GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW;
    Record(reinterpret_cast<const char*>(moment) + std::string(" ") + std::to_string(place.right - place.left) +
           "x" + std::to_string(place.bottom - place.top) + (appWindow ? "+appwindow" : ""));
    return TRUE;
}

// The pages a user sees at this moment, as the taskbar would judge them.
void RecordShownPages(const char* moment) {
    EnumThreadWindows(pageThread, RecordShownWindow, reinterpret_cast<LPARAM>(moment));
}

BOOL CALLBACK TakeVisibleWindow(HWND window, LPARAM out) {
    if (!IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
}

// The ways a user or the system could try to close a window: none may end the page.
void TryToClosePage() {
    HWND page = nullptr;
    EnumThreadWindows(pageThread, TakeVisibleWindow, reinterpret_cast<LPARAM>(&page));
    Record(page ? "page found" : "page missing");
    PostMessageW(page, WM_CLOSE, 0, 0);
    PostMessageW(page, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageW(page, WM_COMMAND, IDCANCEL, 0);
    PostMessageW(page, WM_COMMAND, IDOK, 0);
    PostMessageW(page, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(page, WM_KEYDOWN, VK_RETURN, 0);
}

// Stands in for the worker's starter (it runs on the page's thread): the real
// install, started once the page has reached 94, so that the page has to hold
// there until it is done.
void StartHeldInstall(int32_t workerParam) {
    Record("worker " + std::to_string(workerParam));
    pageThread = GetCurrentThreadId();
    std::thread([workerParam] {
        WaitForSingleObject(reached94, kRunLimitMs);
        TakeShot(L"-hold.bmp");
        RecordShownPages("hold");
        TryToClosePage();
        Sleep(kHoldMs);
        RunInstall(workerParam, nullptr);
    }).detach();
}

// Stands in for a worker that finished before the page got anywhere.
void StartFinishedInstall(int32_t workerParam) {
    Record("worker " + std::to_string(workerParam));
    installDone = true;
}

void (*workerStarter)(int32_t) = StartHeldInstall;

void RunProgressPage() {
    ThirdMainDlg page(workerStarter, L"refused folder");
    page.DoModal(nullptr);
    ExitProcess(3);
}

int RunListener() {
    HWND listener = CreateWindowExW(0, L"STATIC", L"listener", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    AddProgressListener(listener);
    std::thread(RunProgressPage).detach();
    bool sawHundred = false;
    const DWORD end = GetTickCount() + kRunLimitMs;
    while (GetTickCount() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.hwnd == listener && message.message == MSG_INSTALL_PROGRESS) {
                const int value = static_cast<int>(message.wParam);
                Record(std::to_string(value) + " " + (installDone ? "1" : "0"));
                if (value == 94) SetEvent(reached94);
                if (value == 100 && !sawHundred && !shotsPrefix.empty()) {
                    sawHundred = true;
                    std::thread([] {
                        Sleep(kFinishShotDelayMs);
                        TakeShot(L"-finish.bmp");
                        RecordShownPages("finish");
                    }).detach();
                }
            }
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return 4;
}

void SetInstallDir(const char* folder) {
    std::strncpy(installManifest.installDir, folder, kPathSize - 1);
    installManifest.installDir[kPathSize - 1] = '\0';
}

// Stands in for the install that wrote the client: only such a client is started.
void RememberWrittenClient(const char* folder) {
    const std::string client = std::string(folder) + "\\kelvor.exe";
    HANDLE file = CreateFileA(client.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    RememberWrittenPayload("kelvor.exe", IdentityOf(file));
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

}  // namespace

int main(int argc, char** argv) {
    appModule.Init(GetModuleHandleW(nullptr));
    if (argc == 5 && std::strcmp(argv[1], "progress") == 0) {
        SetInstallDir(argv[2]);
        recordFile = argv[3];
        const std::string prefix = argv[4];
        shotsPrefix.assign(prefix.begin(), prefix.end());
        installManifest.createShortcuts = false;  // leaves the prefix's desktop alone
        reached94 = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        return RunListener();
    }
    if (argc == 3 && std::strcmp(argv[1], "progress-done") == 0) {
        recordFile = argv[2];
        installManifest.launchAfterInstall = false;
        workerStarter = StartFinishedInstall;
        return RunListener();
    }
    if (argc == 5 && std::strcmp(argv[1], "finish") == 0) {
        SetInstallDir(argv[2]);
        RememberWrittenClient(argv[2]);
        installManifest.launchAfterInstall = std::strcmp(argv[3], "1") == 0;
        CFinishDlg finish(std::strcmp(argv[4], "1") == 0);
        finish.DoModal(nullptr);
        return 3;
    }
    return 5;
}
