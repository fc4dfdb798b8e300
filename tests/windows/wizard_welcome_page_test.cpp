// The welcome page created in this test program, as the wizard host creates
// it, and driven by the messages it handles: its size and controls in both
// modes, the listener messages and which of them pass the elevated page's
// message filter, clicks that are no clicks, and the way back from the custom
// page. (The end-to-end tests click the real installer.)

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "manifest/install_manifest.h"
#include "platform/app_module.h"
#include "platform/message_loop.h"
#include "tests/check.h"
#include "tests/windows/child_windows.h"
#include "tests/windows/ui_thread_loop.h"
#include "wizard/first_main_dlg.h"
#include "wizard/listener_admission.h"
#include "wizard/progress_listeners.h"
#include "wizard/vertify_dlg.h"
#include "wizard/welcome_rules.h"

// Stands in for a verification page that passed: the dialog reports it as its rules do.
struct VertifyDlgTestAccess {
    static void ReportVerified(HWND dialog) {
        auto* object = reinterpret_cast<CWindowImplRoot*>(GetWindowLongPtrW(dialog, DWLP_USER));
        static_cast<VerifyScreen&>(*static_cast<VertifyDlg*>(object)).ReportVerified();
    }
};

namespace {

int VisibleControls(HWND page) {
    int visible = 0;
    for (const ChildWindow& control : ChildWindowsOf(page)) visible += control.visible;
    return visible;
}

SIZE WindowSize(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

POINT WindowCorner(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return {rect.left, rect.top};
}

// Counts the progress notices a window of this thread gets.
class Listener {
public:
    Listener() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KelvorTestListener";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, L"KelvorTestListener", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    }
    ~Listener() { DestroyWindow(window); }
    static std::vector<int>& Received() {
        static std::vector<int> received;
        return received;
    }
    HWND window;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == MSG_INSTALL_PROGRESS) {
            Received().push_back(static_cast<int>(wParam));
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

}  // namespace

TEST(NormalModeOpensFullSizeCentredWithEveryControlShownAndFadesIn) {
    UiThreadLoop fixture;
    FirstMainDlg page;
    CHECK(page.Create(nullptr) != nullptr);
    CHECK(!page.IsWindowVisible());  // the host shows it
    const SIZE size = WindowSize(page);
    CHECK(size.cx == 550 && size.cy == 400);
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const POINT corner = WindowCorner(page);
    CHECK(corner.x == (work.left + work.right) / 2 - 275 && corner.y == (work.top + work.bottom) / 2 - 200);
    CHECK(GetWindowLongPtrW(page, GWL_EXSTYLE) & WS_EX_LAYERED);
    wchar_t caption[64] = {};
    GetWindowTextW(page, caption, 64);
    CHECK(std::wstring(caption) == L"kelvor_dlgj");

    const std::vector<std::wstring> order = {L"LOGO", L"NOTICE", L"PngButton", L"minisizeButton", L"closeButton",
                                             L"checkButton", L"protocol", L"customInstall",
                                             L"kelvor_dlgj"};  // the web page dialog, hidden
    std::vector<std::wstring> names;
    for (const ChildWindow& control : ChildWindowsOf(page)) names.push_back(control.name);
    CHECK(names == order);
    CHECK(VisibleControls(page) == 8 && !ChildWindowsOf(page).back().visible);

    page.ShowWindow(SW_SHOW);
    BYTE alpha = 0;
    DWORD flags = 0;
    GetLayeredWindowAttributes(page, nullptr, &alpha, &flags);
    CHECK(alpha == 0);  // the first show starts from transparent
    Pump(1500);
    GetLayeredWindowAttributes(page, nullptr, &alpha, &flags);
    CHECK(alpha == 255 && (flags & LWA_ALPHA));
}

TEST(VerificationModeOpensSmallWithControlsHiddenAndGrowsWhenPassed) {
    const wchar_t* url = installManifest.verifyPageUrl;
    const wchar_t* extra = installManifest.verifyPageExtra;
    installManifest.verifyPageUrl = L"about:blank";
    installManifest.verifyPageExtra = L"x";
    {
        UiThreadLoop fixture;
        FirstMainDlg page;
        CHECK(page.Create(nullptr) != nullptr);
        const SIZE small = WindowSize(page);
        CHECK(small.cx == 450 && small.cy == 300);
        // Only the web page dialog, covering the page.
        CHECK(VisibleControls(page) == 1 && ChildWindowsOf(page).back().visible);
        HWND dialog = GetWindow(page, GW_CHILD);
        while (GetWindow(dialog, GW_HWNDNEXT)) dialog = GetWindow(dialog, GW_HWNDNEXT);
        RECT place = {};
        GetWindowRect(dialog, &place);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&place), 2);
        CHECK(place.left == 0 && place.top == 0 && place.right == 450 && place.bottom == 300);
        const POINT corner = WindowCorner(page);
        // MSG_VERIFY_PASSED and MSG_VERIFY_QUIT from anyone but the dialog change nothing.
        page.SendMessage(4001);
        page.SendMessage(4002);
        CHECK(WindowSize(page).cx == 450 && VisibleControls(page) == 1);
        VertifyDlgTestAccess::ReportVerified(dialog);
        Pump(300);
        const SIZE full = WindowSize(page);
        const POINT after = WindowCorner(page);
        CHECK(full.cx == 550 && full.cy == 400);
        CHECK(after.x == corner.x && after.y == corner.y);  // grows right and down
        CHECK(VisibleControls(page) == 8 && !ChildWindowsOf(page).back().visible);
    }
    installManifest.verifyPageUrl = url;
    installManifest.verifyPageExtra = extra;
}

TEST(ListenerMessagesIgnoreNonWindowsAndRepeats) {
    UiThreadLoop fixture;
    FirstMainDlg page;
    CHECK(page.Create(nullptr) != nullptr);
    Listener listener;
    std::vector<int>& received = Listener::Received();
    const WPARAM noWindows[] = {0, 0x1234, static_cast<WPARAM>(-1), reinterpret_cast<WPARAM>(HWND_BROADCAST)};
    for (WPARAM handle : noWindows) {
        CHECK(page.SendMessage(11224, handle) == 0);
        CHECK(page.SendMessage(11225, handle) == 0);
        CHECK(page.SendMessage(11224, handle) == 0);
    }
    CHECK(page.SendMessage(11225, reinterpret_cast<WPARAM>(listener.window)) == 0);  // not a member yet
    page.SendMessage(11224, reinterpret_cast<WPARAM>(listener.window));
    page.SendMessage(11224, reinterpret_cast<WPARAM>(listener.window));
    received.clear();
    NotifyProgressListeners(42);
    Pump(100);
    CHECK(received == std::vector<int>{42});
    page.SendMessage(11225, reinterpret_cast<WPARAM>(listener.window));
    NotifyProgressListeners(43);
    Pump(100);
    CHECK(received == std::vector<int>{42});
}

namespace {

struct FilterChange {
    HWND window;
    UINT message;
    DWORD action;
    bool status;  // a status record was asked for
    bool operator==(const FilterChange& other) const {
        return window == other.window && message == other.message && action == other.action &&
               status == other.status;
    }
};

std::vector<FilterChange>& FilterChanges() {
    static std::vector<FilterChange> changes;
    return changes;
}

BOOL WINAPI RecordFilterChange(HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT status) {
    FilterChanges().push_back({window, message, action, status != nullptr});
    return TRUE;
}

// What the system would report: this process's session, and the session
// and desktop the test gives the listener window; a listener whose session
// is not known cannot be read.
constexpr DWORD kOwnSession = 1;
HWND placedWindow = nullptr;
bool sessionKnown = false;
DWORD listenerSession = 0;
bool listenerOnThisDesktop = false;

bool GivenSessionOf(HWND window, DWORD& session) {
    if (!window) {
        session = kOwnSession;
        return true;
    }
    if (window != placedWindow || !sessionKnown) return false;
    session = listenerSession;
    return true;
}

bool GivenDesktop(HWND window) { return window == placedWindow && listenerOnThisDesktop; }

// Puts the test's calls in place of the system's for one test.
class AdmissionCallsReplaced {
public:
    AdmissionCallsReplaced() : system(listenerAdmissionCalls) {
        listenerAdmissionCalls.changeMessageFilter = RecordFilterChange;
        FilterChanges().clear();
    }
    ~AdmissionCallsReplaced() { listenerAdmissionCalls = system; }

private:
    ListenerAdmissionCalls system;
};

}  // namespace

// An elevated page gets MSG_ADD_LISTENER and MSG_REMOVE_LISTENER from an
// unelevated program only when it lets them through its own filter; exactly
// those two numbers are let through, on the page's window, and nothing else
// (4001, 4002, clicks and all other messages stay filtered).
TEST(PageLetsOnlyTheTwoListenerMessagesThroughItsFilter) {
    UiThreadLoop fixture;
    AdmissionCallsReplaced replaced;
    FirstMainDlg page;
    CHECK(page.Create(nullptr) != nullptr);
    const std::vector<FilterChange> expected = {{page, 11224, MSGFLT_ALLOW, false},
                                                {page, 11225, MSGFLT_ALLOW, false}};
    CHECK(FilterChanges() == expected);
    page.ShowWindow(SW_SHOW);
    Pump(300);
    CHECK(FilterChanges() == expected);  // showing the page lets nothing more through
}

// A listener window is taken only when its process is of this session and it
// is on this desktop; one whose session cannot be read is not taken either.
TEST(ListenersOfAnotherSessionOrDesktopAreNotAdded) {
    UiThreadLoop fixture;
    AdmissionCallsReplaced replaced;
    listenerAdmissionCalls.sessionOf = GivenSessionOf;
    listenerAdmissionCalls.onThisDesktop = GivenDesktop;
    FirstMainDlg page;
    CHECK(page.Create(nullptr) != nullptr);
    Listener listener;
    placedWindow = listener.window;
    std::vector<int>& received = Listener::Received();
    struct Case { int line; bool known; DWORD session; bool onThisDesktop; bool added; };
    const Case cases[] = {
        {__LINE__, true, kOwnSession, true, true},
        {__LINE__, true, 0, true, false},  // a service's session
        {__LINE__, true, 2, true, false},  // another user's session
        {__LINE__, true, kOwnSession, false, false},  // another desktop: the secure desktop, a sandbox's
        {__LINE__, false, kOwnSession, true, false},
    };
    for (const Case& c : cases) {
        sessionKnown = c.known;
        listenerSession = c.session;
        listenerOnThisDesktop = c.onThisDesktop;
        page.SendMessage(11224, reinterpret_cast<WPARAM>(listener.window));
        received.clear();
        NotifyProgressListeners(42);
        Pump(100);
        CHECK_AT(c.line, received == (c.added ? std::vector<int>{42} : std::vector<int>{}));
        page.SendMessage(11225, reinterpret_cast<WPARAM>(listener.window));
    }
    placedWindow = nullptr;
}

namespace {

// A top-level and a message-only window of a thread on a desktop of its own,
// alive until the test is done with them.
class OtherDesktopWindows {
public:
    OtherDesktopWindows() {
        desktop = CreateDesktopW(L"KelvorOtherDesktop", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        WaitForSingleObject(made, 10000);
    }
    ~OtherDesktopWindows() {
        SetEvent(done);
        WaitForSingleObject(thread, 10000);
        CloseHandle(thread);
        CloseHandle(done);
        CloseHandle(made);
        if (desktop) CloseDesktop(desktop);
    }
    HWND topLevel = nullptr;
    HWND messageOnly = nullptr;

private:
    static DWORD WINAPI Run(void* parameter) {
        auto* self = static_cast<OtherDesktopWindows*>(parameter);
        if (self->desktop && SetThreadDesktop(self->desktop)) {
            self->topLevel = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                             GetModuleHandleW(nullptr), nullptr);
            self->messageOnly = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                                GetModuleHandleW(nullptr), nullptr);
        }
        SetEvent(self->made);
        WaitForSingleObject(self->done, INFINITE);
        if (self->messageOnly) DestroyWindow(self->messageOnly);
        if (self->topLevel) DestroyWindow(self->topLevel);
        return 0;
    }
    HDESK desktop = nullptr;
    HANDLE made = nullptr;
    HANDLE done = nullptr;
    HANDLE thread = nullptr;
};

}  // namespace

// With the system's own answers: a top-level window, a message-only window and
// a child window of this thread are all on this desktop and taken; the same
// kinds of window on another desktop are not, nor is the desktop window itself.
TEST(WindowsOfThisDesktopAreTakenAsTheSystemPlacesThem) {
    UiThreadLoop fixture;
    FirstMainDlg page;
    CHECK(page.Create(nullptr) != nullptr);
    OtherDesktopWindows elsewhere;
    CHECK(IsWindow(elsewhere.topLevel) && IsWindow(elsewhere.messageOnly));
    Listener topLevel;
    HWND messageOnly = CreateWindowExW(0, L"KelvorTestListener", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    HWND child = CreateWindowExW(0, L"KelvorTestListener", L"", WS_CHILD, 0, 0, 1, 1, topLevel.window, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    CHECK(messageOnly && child);
    struct Case { int line; HWND window; bool taken; };
    const Case cases[] = {
        {__LINE__, topLevel.window, true},
        {__LINE__, messageOnly, true},
        {__LINE__, child, true},
        {__LINE__, GetDesktopWindow(), false},
        {__LINE__, elsewhere.topLevel, false},
        {__LINE__, elsewhere.messageOnly, false},
    };
    for (const Case& c : cases) CHECK_AT(c.line, IsListenerOfThisDesktop(c.window) == c.taken);
    page.SendMessage(11224, reinterpret_cast<WPARAM>(messageOnly));
    std::vector<int>& received = Listener::Received();
    received.clear();
    NotifyProgressListeners(7);
    Pump(100);
    CHECK(received == std::vector<int>{7});
    page.SendMessage(11225, reinterpret_cast<WPARAM>(messageOnly));
    DestroyWindow(child);
    DestroyWindow(messageOnly);
}

TEST(ReleasesThatAreNoClickNotificationsDoNothing) {
    UiThreadLoop fixture;
    FirstMainDlg page;
    CHECK(page.Create(nullptr) != nullptr);
    page.ShowWindow(SW_SHOW);
    Pump(500);
    // The minimise button's id with a wParam other than 0, and ids of no button.
    const std::pair<WPARAM, LPARAM> noClicks[] = {{1, kMinimiseId}, {MK_CONTROL, kMinimiseId}, {0, 2999},
                                                   {0, kPictureId}, {0, kAgreementId}, {0, -kMinimiseId}};
    for (const auto& [wParam, lParam] : noClicks) page.PostMessage(WM_LBUTTONUP, wParam, lParam);
    Pump(300);
    CHECK(page.IsWindowVisible() && !IsIconic(page));
    page.PostMessage(WM_LBUTTONUP, 0, kMinimiseId);
    Pump(300);
    CHECK(IsIconic(page));
}

TEST(BackFromTheCustomPageRestoresTheFolderAndMovesThePage) {
    UiThreadLoop fixture;
    FirstMainDlg page;
    CHECK(page.Create(nullptr) != nullptr);
    char shown[kPathSize];
    memcpy(shown, installManifest.installDir, kPathSize);
    strcpy(installManifest.installDir, "D:\\chosen\\on\\the\\custom\\page");
    page.SendMessage(WM_SHOWWINDOW, kShowFromCustomPage, PackCustomPagePosition(100, 50));
    CHECK(memcmp(installManifest.installDir, shown, kPathSize) == 0);
    const POINT corner = WindowCorner(page);
    const SIZE size = WindowSize(page);
    CHECK(corner.x == 100 && corner.y == 50 && size.cx == 550 && size.cy == 400);
    CHECK(page.IsWindowVisible());
    Pump(1000);
    BYTE alpha = 0;
    GetLayeredWindowAttributes(page, nullptr, &alpha, nullptr);
    CHECK(alpha == 255);

    // A custom page dragged past the top edge: the page comes back at its
    // left and with its title on the screen, not some 65,000 pixels down.
    page.SendMessage(WM_SHOWWINDOW, kShowFromCustomPage, PackCustomPagePosition(120, -30));
    const POINT raised = WindowCorner(page);
    CHECK(raised.x == 120 && raised.y == 0);
}
