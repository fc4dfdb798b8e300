// Looks at the interactive installer as another program would: it finds the
// welcome page by its window property, the installer's small dialogs by their
// size, subscribes to progress notices and stands in for a running client.
// Output is UTF-8, one item per line, flushed at once. Commands:
//   wizard_peer page <ms>             waits for the visible, fully faded-in page; prints
//                                      "page L T R B" (screen) and "control NAME ID L T R B VISIBLE"
//                                      for each child; exit 1 when none came
//   wizard_peer state                 "none", or "page visible=V iconic=I alpha=A L T R B"
//   wizard_peer watch <ms>            prints "visible=V alpha=A at=MS" whenever either changes
//   wizard_peer dialog <ms>           waits for a visible 300 x 150 installer dialog; prints
//                                      "dialog common|quit L T R B", "text <label, \n as \\n>" and
//                                      "button ID L T R B" for each button; exit 1 when none came
//   wizard_peer no-dialog <ms>        exit 0 when no such dialog shows up within ms, else prints it, 1
//   wizard_peer listen <ms>           subscribes a window of its own (twice, plus non-window
//                                      handles added and removed), prints "progress N T" for each
//                                      notice (T: ms since it subscribed) until a second after
//                                      -100 or 100, or until ms pass
//   wizard_peer post MSG WPARAM LPARAM  posts a message to the page
//   wizard_peer client <ms>           a stand-in client with both window marks; prints
//                                      "ready", then "close main|second WPARAM LPARAM" per WM_CLOSE;
//                                      ends once both windows had one, or after ms
//   wizard_peer measure TEXT          width and height of TEXT in the page's font ("微软雅黑" -12)
//   wizard_peer windows               "window L T R B visible=V enabled=E page=P alpha=A" per dialog window
//   wizard_peer setup <ms>            waits for the visible 400 x 300 post-install shortcut dialog; prints
//                                      "setup L T R B topmost=T" and "control NAME ID L T R B" for each
//                                      child; exit 1 when none came
// The custom-install page carries no mark; it is the dialog window with the path edit box (id 2006):
//   wizard_peer custom <ms>           waits for the visible, fully faded-in custom page; prints
//                                      "custom L T R B" and "control ID L T R B VISIBLE TEXT" per child
//                                      (TEXT, the rest of the line, is the edit box's text); exit 1 when none
//   wizard_peer custom-state          "none", or "custom visible=V iconic=I alpha=A L T R B"
//   wizard_peer custom-post MSG WPARAM LPARAM  posts a message to the custom page
//   wizard_peer custom-set TEXT       sets the edit box's text, as another program can
// Whether an input reached a page at all (a message hook, input_hook.dll, on the page's thread):
//   wizard_peer watch-input page|custom <ms>  prints "watching", then "input NAME TARGET VALUE" for each
//                                      mouse-button or key message the page's thread takes from its
//                                      queue (NAME lbuttondown|lbuttonup|keydown|keyup; TARGET the
//                                      control id, or "page" for a top-level window; VALUE the key code,
//                                      or the low word of a mouse message's lParam), until ms pass
//   wizard_peer post-fading MSG WPARAM LPARAM <ms>  prints "waiting", waits until the welcome page is
//                                      fading (visible, alpha between 0 and 255), posts the message to it
//                                      at once and prints "posted alpha=A"; exit 1 when it did not fade
//                                      within ms
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "engine/running_client.h"

namespace {

// The marks' names as other programs know them, written out here rather than
// taken from the installer's sources.
const wchar_t kInstallerMark[] = L"{C1C34E82-35D5-4AE9-B1E5-5CBA8903B15E}";
const wchar_t kMessageBoxMark[] = L"{9EFEECC8-5439-45FA-8698-C0943B25E6E0}";
const wchar_t kClientMainMark[] = L"{625922BE-A44B-40a8-B944-805C674807A5}";
const wchar_t kClientSecondMark[] = L"{FEB89833-9EB9-4240-9647-A0FA64524977}";
constexpr UINT kAddListener = 11224;
constexpr UINT kRemoveListener = 11225;
constexpr UINT kInstallProgress = 11226;
constexpr int kMessageLabelId = 1001;
constexpr UINT_PTR kListenTimeoutTimer = 1;
constexpr UINT_PTR kListenEndTimer = 2;

void Print(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], size, nullptr, nullptr);
    utf8 += "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

std::wstring RectText(const RECT& r) {
    return std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " + std::to_wstring(r.right) + L" " +
           std::to_wstring(r.bottom);
}

int Alpha(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) return -1;
    return alpha;
}

bool WaitFor(DWORD ms, bool (*ready)()) {
    const DWORD start = GetTickCount();
    while (!ready()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(20);
    }
    return true;
}

bool PageShown() {
    HWND page = FindWindowByProperty(kInstallerMark);
    return page && IsWindowVisible(page) && Alpha(page) == 255;
}

int ShowPage(DWORD ms) {
    if (!WaitFor(ms, PageShown)) {
        Print(L"none");
        return 1;
    }
    HWND page = FindWindowByProperty(kInstallerMark);
    RECT rect;
    GetWindowRect(page, &rect);
    Print(L"page " + RectText(rect));
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[128] = {};
        GetWindowTextW(child, name, 128);
        GetWindowRect(child, &rect);
        Print(L"control " + std::wstring(name) + L" " + std::to_wstring(GetDlgCtrlID(child)) + L" " + RectText(rect) +
              L" " + std::to_wstring(IsWindowVisible(child) ? 1 : 0));
    }
    return 0;
}

int PrintState() {
    HWND page = FindWindowByProperty(kInstallerMark);
    if (!page) {
        Print(L"none");
        return 0;
    }
    RECT rect;
    GetWindowRect(page, &rect);
    Print(L"page visible=" + std::to_wstring(IsWindowVisible(page) ? 1 : 0) + L" iconic=" +
          std::to_wstring(IsIconic(page) ? 1 : 0) + L" alpha=" + std::to_wstring(Alpha(page)) + L" " +
          RectText(rect));
    return 0;
}

int Watch(DWORD ms) {
    std::wstring last;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        HWND page = FindWindowByProperty(kInstallerMark);
        const std::wstring now = page ? L"visible=" + std::to_wstring(IsWindowVisible(page) ? 1 : 0) + L" alpha=" +
                                            std::to_wstring(Alpha(page))
                                      : L"none";
        if (now != last) Print(now + L" at=" + std::to_wstring(GetTickCount() - start));
        last = now;
        Sleep(1);
    }
    return 0;
}

// The installer's quit question and message boxes: visible 300 x 150 dialogs.
BOOL CALLBACK TakeSmallDialog(HWND window, LPARAM lParam) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    RECT rect;
    GetWindowRect(window, &rect);
    if (!IsWindowVisible(window) || wcscmp(className, L"#32770") != 0 || rect.right - rect.left != 300 ||
        rect.bottom - rect.top != 150) {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}

HWND FindSmallDialog() {
    HWND found = nullptr;
    EnumWindows(TakeSmallDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool DialogShown() { return FindSmallDialog() != nullptr; }

void PrintDialog(HWND dialog) {
    RECT rect;
    GetWindowRect(dialog, &rect);
    const bool common = GetPropW(dialog, kMessageBoxMark) == dialog;
    Print(std::wstring(L"dialog ") + (common ? L"common " : L"quit ") + RectText(rect));
    wchar_t text[512] = {};
    GetDlgItemTextW(dialog, kMessageLabelId, text, 512);
    std::wstring escaped;
    for (const wchar_t* c = text; *c; ++c) escaped += *c == L'\n' ? std::wstring(L"\\n") : std::wstring(1, *c);
    Print(L"text " + escaped);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (id != 1 && id != 2) continue;
        GetWindowRect(child, &rect);
        Print(L"button " + std::to_wstring(id) + L" " + RectText(rect));
    }
}

int ShowDialog(DWORD ms) {
    if (!WaitFor(ms, DialogShown)) {
        Print(L"none");
        return 1;
    }
    Sleep(200);  // let it paint before anyone photographs or clicks it
    PrintDialog(FindSmallDialog());
    return 0;
}

int NoDialog(DWORD ms) {
    if (!WaitFor(ms, DialogShown)) return 0;
    PrintDialog(FindSmallDialog());
    return 1;
}

DWORD listeningSince = 0;

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kInstallProgress) {
        const int value = static_cast<int>(wParam);
        Print(L"progress " + std::to_wstring(value) + L" " + std::to_wstring(GetTickCount() - listeningSince));
        // The last notice: a second copy, if any, would follow at once.
        if (value == -100 || value == 100) SetTimer(window, kListenEndTimer, 1000, nullptr);
        return 0;
    }
    if (message == WM_TIMER && wParam == kListenEndTimer) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateOwnWindow(const wchar_t* className, WNDPROC procedure) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

bool PageExists() { return FindWindowByProperty(kInstallerMark) != nullptr; }

int Listen(DWORD ms) {
    HWND listener = CreateOwnWindow(L"KelvorProgressListener", ListenerProc);
    if (!WaitFor(ms, PageExists)) {
        Print(L"none");
        return 1;
    }
    HWND page = FindWindowByProperty(kInstallerMark);
    // Repeats and handles that are no windows must leave one subscription and no harm.
    const WPARAM noWindows[] = {0, 0x1234, static_cast<WPARAM>(-1)};
    for (WPARAM bogus : noWindows) {
        SendMessageW(page, kAddListener, bogus, 0);
        SendMessageW(page, kRemoveListener, bogus, 0);
    }
    listeningSince = GetTickCount();
    SendMessageW(page, kAddListener, reinterpret_cast<WPARAM>(listener), 0);
    SendMessageW(page, kAddListener, reinterpret_cast<WPARAM>(listener), 0);
    Print(L"listening");
    SetTimer(listener, kListenTimeoutTimer, ms, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.wParam == kListenTimeoutTimer) break;
        DispatchMessageW(&message);
    }
    return 0;
}

HWND clientMain = nullptr;
HWND clientSecond = nullptr;
bool mainClosed = false;
bool secondClosed = false;

// Each close request is recorded; the stand-in ends once both windows had one.
LRESULT CALLBACK ClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        const wchar_t* which = window == clientMain ? L"main" : window == clientSecond ? L"second" : L"other";
        Print(std::wstring(L"close ") + which + L" " + std::to_wstring(wParam) + L" " + std::to_wstring(lParam));
        mainClosed = mainClosed || window == clientMain;
        secondClosed = secondClosed || window == clientSecond;
        if (mainClosed && secondClosed) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int StandInClient(DWORD ms) {
    clientMain = CreateOwnWindow(L"KelvorStandInClient", ClientProc);
    HWND panel = CreateWindowExW(0, L"KelvorStandInClient", L"", WS_CHILD, 0, 0, 5, 5, clientMain, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    clientSecond = CreateWindowExW(0, L"KelvorStandInClient", L"", WS_CHILD, 0, 0, 5, 5, panel, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    SetPropW(clientMain, kClientMainMark, clientMain);
    SetPropW(clientSecond, kClientSecondMark, clientSecond);
    Print(L"ready");
    SetTimer(nullptr, 0, ms, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && !message.hwnd) break;
        DispatchMessageW(&message);
    }
    RemovePropW(clientSecond, kClientSecondMark);
    RemovePropW(clientMain, kClientMainMark);
    return 0;
}

int PostToPage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND page = FindWindowByProperty(kInstallerMark);
    if (!page) {
        Print(L"none");
        return 1;
    }
    return PostMessageW(page, message, wParam, lParam) ? 0 : 1;
}

int Measure(const wchar_t* text) {
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微软雅黑");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    Print(std::to_wstring(size.cx) + L" " + std::to_wstring(size.cy));
    return 0;
}

BOOL CALLBACK PrintDialogWindow(HWND window, LPARAM) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (wcscmp(className, L"#32770") != 0) return TRUE;
    RECT rect;
    GetWindowRect(window, &rect);
    Print(L"window " + RectText(rect) + L" visible=" + std::to_wstring(IsWindowVisible(window) ? 1 : 0) +
          L" enabled=" + std::to_wstring(IsWindowEnabled(window) ? 1 : 0) + L" page=" +
          std::to_wstring(GetPropW(window, kInstallerMark) == window ? 1 : 0) + L" alpha=" +
          std::to_wstring(Alpha(window)));
    return TRUE;
}

constexpr int kPathEditId = 2006;

BOOL CALLBACK TakeCustomPage(HWND window, LPARAM lParam) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    HWND edit = GetDlgItem(window, kPathEditId);
    wchar_t editClass[16] = {};
    if (edit) GetClassNameW(edit, editClass, 16);
    if (wcscmp(className, L"#32770") != 0 || _wcsicmp(editClass, L"Edit") != 0) return TRUE;
    HWND& found = *reinterpret_cast<HWND*>(lParam);
    if (!found || !IsWindowVisible(found)) found = window;
    return !IsWindowVisible(window);
}

// The shown page when there is one: a page of an installer that is still
// going away may be listed before it.
HWND FindCustomPage() {
    HWND found = nullptr;
    EnumWindows(TakeCustomPage, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool CustomPageShown() {
    HWND page = FindCustomPage();
    return page && IsWindowVisible(page) && Alpha(page) == 255;
}

// Asked of the window itself: GetWindowTextW does not ask another program's edit box.
std::wstring WindowTextOf(HWND window) {
    const auto length = static_cast<size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    std::vector<wchar_t> text(length + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

int ShowCustomPage(DWORD ms) {
    if (!WaitFor(ms, CustomPageShown)) {
        Print(L"none");
        return 1;
    }
    HWND page = FindCustomPage();
    RECT rect;
    GetWindowRect(page, &rect);
    Print(L"custom " + RectText(rect));
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        GetWindowRect(child, &rect);
        Print(L"control " + std::to_wstring(GetDlgCtrlID(child)) + L" " + RectText(rect) + L" " +
              std::to_wstring(IsWindowVisible(child) ? 1 : 0) + L" " + WindowTextOf(child));
    }
    return 0;
}

int PrintCustomState() {
    HWND page = FindCustomPage();
    if (!page) {
        Print(L"none");
        return 0;
    }
    RECT rect;
    GetWindowRect(page, &rect);
    Print(L"custom visible=" + std::to_wstring(IsWindowVisible(page) ? 1 : 0) + L" iconic=" +
          std::to_wstring(IsIconic(page) ? 1 : 0) + L" alpha=" + std::to_wstring(Alpha(page)) + L" " +
          RectText(rect));
    return 0;
}

int PostToCustomPage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND page = FindCustomPage();
    return page && PostMessageW(page, message, wParam, lParam) ? 0 : 1;
}

int SetCustomText(const wchar_t* text) {
    HWND page = FindCustomPage();
    if (!page) return 1;
    return SendMessageW(GetDlgItem(page, kPathEditId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? 0 : 1;
}

// The post-install shortcut dialog of a silent install: a visible 400 x 300 dialog.
BOOL CALLBACK TakeSetupDialog(HWND window, LPARAM lParam) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    RECT rect;
    GetWindowRect(window, &rect);
    if (!IsWindowVisible(window) || wcscmp(className, L"#32770") != 0 || rect.right - rect.left != 400 ||
        rect.bottom - rect.top != 300) {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}

HWND FindSetupDialog() {
    HWND found = nullptr;
    EnumWindows(TakeSetupDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool SetupDialogShown() { return FindSetupDialog() != nullptr; }

int ShowSetupDialog(DWORD ms) {
    if (!WaitFor(ms, SetupDialogShown)) {
        Print(L"none");
        return 1;
    }
    Sleep(200);  // let it paint before anyone photographs or clicks it
    HWND dialog = FindSetupDialog();
    RECT rect;
    GetWindowRect(dialog, &rect);
    const bool topmost = (GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    Print(L"setup " + RectText(rect) + L" topmost=" + std::to_wstring(topmost ? 1 : 0));
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[128] = {};
        GetWindowTextW(child, name, 128);
        GetWindowRect(child, &rect);
        Print(L"control " + std::wstring(name) + L" " + std::to_wstring(GetDlgCtrlID(child)) + L" " + RectText(rect));
    }
    return 0;
}

LRESULT CALLBACK InputWatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
    const wchar_t* name = wParam == WM_LBUTTONDOWN ? L"lbuttondown"
                          : wParam == WM_LBUTTONUP ? L"lbuttonup"
                          : wParam == WM_KEYDOWN   ? L"keydown"
                                                   : L"keyup";
    const WORD target = LOWORD(lParam);
    Print(std::wstring(L"input ") + name + L" " + (target == 0xFFFF ? std::wstring(L"page") : std::to_wstring(target)) +
          L" " + std::to_wstring(HIWORD(lParam)));
    return 0;
}

// The hook reports to the window of class "KelvorInputWatch" (input_hook.cpp).
int WatchInput(const std::wstring& which, DWORD ms) {
    HWND page = which == L"custom" ? FindCustomPage() : FindWindowByProperty(kInstallerMark);
    HWND watcher = CreateOwnWindow(L"KelvorInputWatch", InputWatchProc);
    wchar_t path[MAX_PATH] = {};
    std::wstring hookPath(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
    hookPath = hookPath.substr(0, hookPath.find_last_of(L"\\/") + 1) + L"input_hook.dll";
    HMODULE hookModule = LoadLibraryW(hookPath.c_str());
    const auto procedure = hookModule ? reinterpret_cast<HOOKPROC>(
                                            reinterpret_cast<void*>(GetProcAddress(hookModule, "GetMessageHook")))
                                      : nullptr;
    const DWORD thread = page ? GetWindowThreadProcessId(page, nullptr) : 0;
    HHOOK hook = procedure && thread ? SetWindowsHookExW(WH_GETMESSAGE, procedure, hookModule, thread) : nullptr;
    if (!watcher || !hook) {
        Print(L"none");
        return 1;
    }
    Print(L"watching");
    SetTimer(nullptr, 0, ms, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && !message.hwnd) break;
        DispatchMessageW(&message);
    }
    UnhookWindowsHookEx(hook);
    return 0;
}

int PostWhileFading(UINT message, WPARAM wParam, LPARAM lParam, DWORD ms) {
    HWND page = FindWindowByProperty(kInstallerMark);
    if (!page) {
        Print(L"none");
        return 1;
    }
    Print(L"waiting");
    // The page's fade ticks every millisecond: looked at without pause. Fading
    // out and not yet gone, a message posted now is taken before the next tick.
    const DWORD start = GetTickCount();
    int alpha = Alpha(page);
    while (!(IsWindowVisible(page) && alpha > 0 && alpha < 255)) {
        if (GetTickCount() - start > ms || !IsWindow(page)) {
            Print(L"none");
            return 1;
        }
        alpha = Alpha(page);
    }
    if (!PostMessageW(page, message, wParam, lParam)) {
        Print(L"none");
        return 1;
    }
    Print(L"posted alpha=" + std::to_wstring(alpha));
    return 0;
}

DWORD Number(const wchar_t* text) { return static_cast<DWORD>(wcstoul(text, nullptr, 0)); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"page" && argc == 3) return ShowPage(Number(argv[2]));
    if (command == L"state" && argc == 2) return PrintState();
    if (command == L"watch" && argc == 3) return Watch(Number(argv[2]));
    if (command == L"dialog" && argc == 3) return ShowDialog(Number(argv[2]));
    if (command == L"no-dialog" && argc == 3) return NoDialog(Number(argv[2]));
    if (command == L"listen" && argc == 3) return Listen(Number(argv[2]));
    if (command == L"post" && argc == 5)
        return PostToPage(Number(argv[2]), Number(argv[3]), static_cast<LPARAM>(wcstol(argv[4], nullptr, 0)));
    if (command == L"client" && argc == 3) return StandInClient(Number(argv[2]));
    if (command == L"measure" && argc == 3) return Measure(argv[2]);
    if (command == L"windows" && argc == 2) return EnumWindows(PrintDialogWindow, 0) ? 0 : 1;
    if (command == L"setup" && argc == 3) return ShowSetupDialog(Number(argv[2]));
    if (command == L"custom" && argc == 3) return ShowCustomPage(Number(argv[2]));
    if (command == L"custom-state" && argc == 2) return PrintCustomState();
    if (command == L"custom-post" && argc == 5)
        return PostToCustomPage(Number(argv[2]), Number(argv[3]), static_cast<LPARAM>(wcstol(argv[4], nullptr, 0)));
    if (command == L"custom-set" && argc == 3) return SetCustomText(argv[2]);
    if (command == L"watch-input" && argc == 4) return WatchInput(argv[2], Number(argv[3]));
    if (command == L"post-fading" && argc == 6)
        return PostWhileFading(Number(argv[2]), Number(argv[3]), static_cast<LPARAM>(wcstol(argv[4], nullptr, 0)),
                               Number(argv[5]));
    std::fprintf(stderr, "usage: wizard_peer page|state|watch|dialog|no-dialog|listen|post|client|measure ...\n");
    return 64;
}
