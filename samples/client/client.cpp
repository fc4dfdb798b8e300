// The sample client "kelvor.exe": a small real window program. It logs its
// line under the sample-log contract, then shows a main window that carries
// the client's main window mark and a child window that carries its second
// mark, as the installer's running-client check expects, and exits when a
// window is closed: on the installer's close request (WM_CLOSE, wParam 1) as
// on the user's.
//
// Being a stand-in, it never lingers: it closes itself after
// KELVOR_SAMPLE_CLIENT_LIFETIME_MS milliseconds (10 s when not set; 0 keeps
// it open until it is closed). With KELVOR_SAMPLE_CLIENT_IGNORES_CLOSE=1 it
// plays a client that is busy: the close request (wParam 1) does nothing.
// With KELVOR_SAMPLE_CLIENT_HOLDS=NAME it keeps the file NAME of its own folder
// open without sharing while it runs, as a client holds its loaded libraries.
// With KELVOR_SAMPLE_CLIENT_REPORTS_CLOSE=1 it logs, when the close request
// comes, which of its folder's "uninstall.dat" and "kelvor.exe" are still
// there: "kelvor.exe close-request uninstall.dat=1 kelvor.exe=1".

#include <wchar.h>
#include <windows.h>
#include <strsafe.h>

#include "sample_log/sample_log.h"

namespace {

// A window carries a mark when the property of that name holds its own handle.
const wchar_t kMainWindowMark[] = L"{625922BE-A44B-40a8-B944-805C674807A5}";
const wchar_t kSecondWindowMark[] = L"{FEB89833-9EB9-4240-9647-A0FA64524977}";
const wchar_t kWindowClass[] = L"KelvorSampleClient";
constexpr DWORD kDefaultLifetimeMs = 10000;
constexpr UINT_PTR kLifetimeTimer = 1;

HWND secondWindow = nullptr;
bool ignoresCloseRequest = false;
bool reportsCloseRequest = false;

// "1" when the file of that name is in this program's folder, else "0".
const wchar_t* InOwnFolder(const wchar_t* name) {
    wchar_t path[2 * MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t* slash = length && length < MAX_PATH ? wcsrchr(path, L'\\') : nullptr;
    if (!slash) return L"?";
    StringCchCopyW(slash + 1, ARRAYSIZE(path) - (slash + 1 - path), name);
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? L"1" : L"0";
}

void LogCloseRequest() {
    wchar_t line[200];
    StringCchCopyW(line, ARRAYSIZE(line), L"kelvor.exe close-request uninstall.dat=");
    StringCchCatW(line, ARRAYSIZE(line), InOwnFolder(L"uninstall.dat"));
    StringCchCatW(line, ARRAYSIZE(line), L" kelvor.exe=");
    StringCchCatW(line, ARRAYSIZE(line), InOwnFolder(L"kelvor.exe"));
    AppendSampleLogLine(line);
}

LRESULT CALLBACK ClientWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kLifetimeTimer) PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_CLOSE:
            if (wParam == 1 && reportsCloseRequest) LogCloseRequest();
            if (wParam == 1 && ignoresCloseRequest) return 0;
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            if (secondWindow) RemovePropW(secondWindow, kSecondWindowMark);
            RemovePropW(window, kMainWindowMark);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateMarkedWindows(HINSTANCE instance) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ClientWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassW(&windowClass)) return nullptr;

    HWND main = CreateWindowExW(0, kWindowClass, L"\u51ef\u6c83", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                320, 200, nullptr, nullptr, instance, nullptr);
    if (!main) return nullptr;
    HWND panel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 320, 40, main, nullptr, instance,
                                 nullptr);
    secondWindow = panel ? CreateWindowExW(0, L"STATIC", L"kelvor sample client", WS_CHILD | WS_VISIBLE, 10, 10, 200,
                                           20, panel, nullptr, instance, nullptr)
                         : nullptr;
    SetPropW(main, kMainWindowMark, main);
    if (secondWindow) SetPropW(secondWindow, kSecondWindowMark, secondWindow);
    return main;
}

HANDLE HoldOwnFile() {
    wchar_t name[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"KELVOR_SAMPLE_CLIENT_HOLDS", name, MAX_PATH);
    wchar_t path[2 * MAX_PATH];
    if (length == 0 || length >= MAX_PATH || !GetModuleFileNameW(nullptr, path, MAX_PATH)) return INVALID_HANDLE_VALUE;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash) return INVALID_HANDLE_VALUE;
    StringCchCopyW(slash + 1, ARRAYSIZE(path) - (slash + 1 - path), name);
    return CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    static wchar_t line[34000];
    wchar_t path[MAX_PATH];
    StringCchCopyW(line, 1000, OwnFileName(path, MAX_PATH));  // cut to 999 characters
    StringCchCatW(line, ARRAYSIZE(line), L" ");
    StringCchCatNW(line, ARRAYSIZE(line), ArgumentText(), 32767);
    AppendSampleLogLine(line);
    HangWhenAsked();

    ignoresCloseRequest = EnvironmentNumber(L"KELVOR_SAMPLE_CLIENT_IGNORES_CLOSE", 0) == 1;
    reportsCloseRequest = EnvironmentNumber(L"KELVOR_SAMPLE_CLIENT_REPORTS_CLOSE", 0) == 1;
    const HANDLE held = HoldOwnFile();
    HWND main = CreateMarkedWindows(instance);
    if (!main) return 1;
    ShowWindow(main, show);
    const DWORD lifetime = EnvironmentNumber(L"KELVOR_SAMPLE_CLIENT_LIFETIME_MS", kDefaultLifetimeMs);
    if (lifetime) SetTimer(main, kLifetimeTimer, lifetime, nullptr);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    return 0;
}
