#include "engine/running_client.h"

#include <tlhelp32.h>

#include "engine/child_programs.h"
#include "manifest/install_manifest.h"

const wchar_t kClientMainWindowMark[] = L"{625922BE-A44B-40a8-B944-805C674807A5}";
const wchar_t kClientSecondWindowMark[] = L"{FEB89833-9EB9-4240-9647-A0FA64524977}";
const wchar_t kClientProgramName[] = L"kelvor.exe";
const wchar_t kClientRunningQuestion[] = L"安装程序检测到凯沃正在运行\n是否关闭程序继续安装？";

namespace {

constexpr int kAnswerContinue = 6;  // IDYES
constexpr int kAbandonedProgress = -100;
// PROCESS_ALL_ACCESS as Windows XP defines it; later systems accept it too.
constexpr DWORD kProcessAllAccessXp = 0x1F0FFF;
// The close request: WM_CLOSE with wParam 1, which the client takes as the installer's.
constexpr WPARAM kCloseRequest = 1;

struct MarkSearch {
    const wchar_t* propertyName;
    HWND found;
};

BOOL CALLBACK TakeMarkedWindow(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<MarkSearch*>(lParam);
    if (GetPropW(window, search->propertyName) != window) return TRUE;
    search->found = window;
    return FALSE;
}

void TerminateClientProcess() {
    const DWORD processId = FindProcessIdByName(kClientProgramName);
    if (!processId) return;
    HANDLE process = OpenProcess(kProcessAllAccessXp, FALSE, processId);
    if (!process) return;
    TerminateProcess(process, 0);  // the result is not looked at: the install goes on either way
    CloseHandle(process);
}

}  // namespace

HWND FindWindowByProperty(const wchar_t* propertyName) {
    MarkSearch search = {propertyName, nullptr};
    EnumWindows(TakeMarkedWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindChildWindowByProperty(HWND parent, const wchar_t* propertyName) {
    MarkSearch search = {propertyName, nullptr};
    EnumChildWindows(parent, TakeMarkedWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindClientSecondWindow() {
    HWND main = FindWindowByProperty(kClientMainWindowMark);
    return main ? FindChildWindowByProperty(main, kClientSecondWindowMark) : nullptr;
}

DWORD FindProcessIdByName(const wchar_t* exeName, SessionLookup sessionOf) {
    DWORD ownSession = 0;
    if (!sessionOf(GetCurrentProcessId(), &ownSession)) return 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        DWORD session = 0;
        if (CompareStringOrdinal(entry.szExeFile, -1, exeName, -1, TRUE) == CSTR_EQUAL &&
            sessionOf(entry.th32ProcessID, &session) && session == ownSession) {
            found = entry.th32ProcessID;  // a process whose session cannot be told is not taken
        }
    }
    CloseHandle(snapshot);
    return found;
}

bool CheckRunningClient(ClientShutdown way, const ClientCheckDialogs& dialogs) {
    HWND main = FindWindowByProperty(kClientMainWindowMark);
    if (!main) return false;
    if (dialogs.askYesNo(kClientRunningQuestion) == kAnswerContinue) {
        if (way == ClientShutdown::CloseRequest) {
            // Posted, never sent: a hung client cannot hold up the installer.
            PostMessageW(main, WM_CLOSE, kCloseRequest, 0);
            if (HWND second = FindClientSecondWindow()) PostMessageW(second, WM_CLOSE, kCloseRequest, 0);
        } else {
            TerminateClientProcess();  // found by its name alone, not through the marked window
        }
        return false;
    }
    if (way == ClientShutdown::CloseRequest) ReportInstallEvent(installManifest.cancelInstallEvent, "Ver");
    dialogs.notifyListeners(kAbandonedProgress);
    return true;
}
