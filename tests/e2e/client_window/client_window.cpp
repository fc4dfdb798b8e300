// Looks at the running client as the installer's running-client check would:
// by the window marks it sets. Command:
//   client_window close <ms>   waits up to <ms> for the marked main window,
//                              prints "main <path of its program>", and
//                              "second" when a descendant carries the second
//                              mark; posts both the close request (WM_CLOSE,
//                              wParam 1) and prints "exited" once the client
//                              has ended. Exit code 0 when all of it happened.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "engine/running_client.h"

namespace {

// The marks' names as other programs know them, written out here rather than
// taken from the installer's sources.
const wchar_t kMainWindowMark[] = L"{625922BE-A44B-40a8-B944-805C674807A5}";
const wchar_t kSecondWindowMark[] = L"{FEB89833-9EB9-4240-9647-A0FA64524977}";

int CloseClient(DWORD waitMs) {
    HWND main = nullptr;
    for (DWORD waited = 0; !(main = FindWindowByProperty(kMainWindowMark)) && waited < waitMs; waited += 100) {
        Sleep(100);
    }
    if (!main) {
        std::printf("none\n");
        return 1;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(main, &processId);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    wchar_t path[MAX_PATH] = L"";
    DWORD size = MAX_PATH;
    if (process) QueryFullProcessImageNameW(process, 0, path, &size);
    char narrowPath[4 * MAX_PATH];
    WideCharToMultiByte(CP_UTF8, 0, path, -1, narrowPath, sizeof narrowPath, nullptr, nullptr);
    std::printf("main %s\n", narrowPath);
    HWND second = FindChildWindowByProperty(main, kSecondWindowMark);
    if (second) std::printf("second\n");

    PostMessageW(main, WM_CLOSE, 1, 0);
    if (second) PostMessageW(second, WM_CLOSE, 1, 0);
    const bool exited = process && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    if (exited) std::printf("exited\n");
    if (process) CloseHandle(process);
    return exited && second ? 0 : 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && wcscmp(argv[1], L"close") == 0) return CloseClient(static_cast<DWORD>(_wtoi(argv[2])));
    std::fprintf(stderr, "usage: client_window close <ms>\n");
    return 64;
}
