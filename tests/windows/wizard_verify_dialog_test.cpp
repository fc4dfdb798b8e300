// The web page dialog in this test program, as a child of a parent window
// that records what the dialog posts it: the controls and the loading state
// after set-up, the drag it hands to its parent, the refresh link, and its
// browser host: the control created, the event sink connected and let go, the
// host's tear-down, the message filter's registration. Then what only a real
// page on Windows would show: the browser engine chosen for this program, a
// silent browser, and the browser's report of a failed navigation.

#include <windows.h>

#include <string>
#include <vector>

#include "manifest/install_manifest.h"
#include "platform/app_module.h"
#include "platform/browser_document.h"
#include "platform/browser_emulation.h"
#include "platform/browser_events.h"
#include "platform/browser_host.h"
#include "platform/message_loop.h"
#include "tests/check.h"
#include "tests/windows/child_windows.h"
#include "tests/windows/ui_thread_loop.h"
#include "wizard/vertify_dlg.h"

namespace {

struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A 450 x 300 pop-up standing in for the welcome page in verification mode;
// it records the messages the dialog posts it and leaves them unhandled.
class Parent {
public:
    Parent() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KelvorTestVerifyParent";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, L"KelvorTestVerifyParent", L"", WS_POPUP | WS_VISIBLE, 100, 100, 450, 300,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        Received().clear();
    }
    ~Parent() { DestroyWindow(window); }
    static std::vector<Posted>& Received() {
        static std::vector<Posted> received;
        return received;
    }
    HWND window;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // A real drag would start the system's move loop; the test only records it.
        if (message == WM_NCLBUTTONDOWN || message == 4001 || message == 4002) {
            Received().push_back({message, wParam, lParam});
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

HWND BrowserHostOf(HWND dialog) { return GetDlgItem(dialog, 5001); }

// Visibility of the loading note, the browser and the error widgets (picture, text, hint, link).
struct Looks {
    bool note, browser, errors;
};

Looks LooksOf(HWND dialog) {
    const std::vector<ChildWindow> children = ChildWindowsOf(dialog);
    return {children[5].visible, children[8].visible,
            children[0].visible && children[3].visible && children[4].visible && children[7].visible};
}

bool ShowsLoading(HWND dialog) {
    const Looks looks = LooksOf(dialog);
    return looks.note && !looks.browser && !looks.errors;
}

bool ShowsErrors(HWND dialog) {
    const Looks looks = LooksOf(dialog);
    return !looks.note && !looks.browser && looks.errors;
}

// Wine's control has no HTML engine here (its mshtml is turned off): it
// reports every navigation, "about:blank" and the product's empty address
// included, as failed (NavigateError), from its message queue, as Windows
// does for an address it cannot reach. Pumps until the dialog shows its error
// widgets for that; false when it never does.
bool PumpUntilErrorsShow(HWND dialog) {
    for (int i = 0; i < 50 && !ShowsErrors(dialog); ++i) Pump(100);
    return ShowsErrors(dialog);
}

// Answers the quit question with "continue" (button 1) from inside its modal
// loop: a thread timer looks for it among this thread's visible 300 x 150 windows.
struct QuitAnswer {
    static int& Seen() {
        static int seen = 0;
        return seen;
    }
    static BOOL CALLBACK Continue(HWND window, LPARAM) {
        RECT rect = {};
        GetWindowRect(window, &rect);
        if (!IsWindowVisible(window) || rect.right - rect.left != 300 || rect.bottom - rect.top != 150) return TRUE;
        ++Seen();
        HWND button = GetDlgItem(window, 1);
        PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        return FALSE;
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
        EnumThreadWindows(GetCurrentThreadId(), Continue, 0);
    }
};

class RecordingListener : public BrowserEventListener {
public:
    void OnDocumentComplete(IDispatch* browser, const wchar_t* address) override {
        completed.push_back({browser, address});
    }
    void OnNavigateError(IDispatch* browser) override { failed.push_back(browser); }
    struct Event {
        IDispatch* browser;
        std::wstring address;
    };
    std::vector<Event> completed;
    std::vector<IDispatch*> failed;
};

// Stands in for the browser object an event names; only its identity matters.
class FakeDispatch : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        *object = iid == IID_IUnknown || iid == IID_IDispatch ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

// NavigateError's five arguments as the browser sends them, last to first:
// the browser object, then by reference the address, the target frame, the
// status code and the cancel flag.
struct NavigateErrorArguments {
    explicit NavigateErrorArguments(IDispatch* browser) {
        address.vt = VT_BSTR;
        address.bstrVal = SysAllocString(L"http://verify.example/page");
        frame.vt = VT_BSTR;
        frame.bstrVal = SysAllocString(L"");
        status.vt = VT_I4;
        status.lVal = static_cast<LONG>(0x800C0005);  // INET_E_RESOURCE_NOT_FOUND
        VARIANT* byReference[] = {&address, &frame, &status};
        for (int i = 0; i < 3; ++i) {
            arguments[3 - i].vt = VT_VARIANT | VT_BYREF;
            arguments[3 - i].pvarVal = byReference[i];
        }
        arguments[4].vt = VT_DISPATCH;
        arguments[4].pdispVal = browser;
        arguments[0].vt = VT_BOOL | VT_BYREF;
        arguments[0].pboolVal = &cancel;
    }
    ~NavigateErrorArguments() {
        SysFreeString(address.bstrVal);
        SysFreeString(frame.bstrVal);
    }
    NavigateErrorArguments(const NavigateErrorArguments&) = delete;
    NavigateErrorArguments& operator=(const NavigateErrorArguments&) = delete;
    DISPPARAMS Parameters() { return {arguments, nullptr, 5, 0}; }

    VARIANT address = {};
    VARIANT frame = {};
    VARIANT status = {};
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT arguments[5] = {};
};

constexpr DISPID kNavigateError = 271;

// The value the browser control of this test program reads, in the current user's hive.
constexpr wchar_t kOwnName[] = L"wizard_verify_dialog_test.exe";

bool ReadDword(HKEY root, const wchar_t* path, const wchar_t* name, DWORD& type, DWORD& value) {
    DWORD size = sizeof(value);
    value = 0;
    return RegGetValueW(root, path, name, RRF_RT_ANY | RRF_NOEXPAND, &type, &value, &size) == ERROR_SUCCESS &&
           size == sizeof(value);
}

bool HasValue(HKEY root, const wchar_t* path, const wchar_t* name) {
    return RegGetValueW(root, path, name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void DeleteOwnEmulationValue() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kBrowserEmulationKey, kOwnName); }

// Both verification texts set, as in a verification build; the product's back afterwards.
struct VerificationTexts {
    VerificationTexts() {
        installManifest.verifyPageUrl = L"about:blank";
        installManifest.verifyPageExtra = L"x";
    }
    ~VerificationTexts() {
        installManifest.verifyPageUrl = url;
        installManifest.verifyPageExtra = extra;
    }
    const wchar_t* url = installManifest.verifyPageUrl;
    const wchar_t* extra = installManifest.verifyPageExtra;
};

}  // namespace

// The dialog's sink, to stand in for the browser's calls.
struct VertifyDlgTestAccess {
    static CBrowserEventSink& Events(VertifyDlg& dialog) { return dialog.events; }
};

TEST(SetUpCreatesTheNineControlsInOrderAndStartsInTheLoadingState) {
    UiThreadLoop fixture;
    Parent parent;
    VertifyDlg dialog;
    CHECK(dialog.Create(parent.window) != nullptr);
    RECT place = dialog.GetWindowRect();
    MapWindowPoints(nullptr, parent.window, reinterpret_cast<POINT*>(&place), 2);
    CHECK(SameRect(place, {0, 0, 450, 300}));  // centred in a parent of its own size
    CHECK(!dialog.IsWindowVisible());           // the welcome page shows it
    wchar_t caption[64] = {};
    GetWindowTextW(dialog, caption, 64);
    CHECK(std::wstring(caption) == L"kelvor_dlgj");

    struct Expected { int line; const wchar_t* name; int id; RECT rect; bool visible; };
    const Expected expected[] = {
        {__LINE__, L"237237237", 0, {180, 92, 249, 182}, false},
        {__LINE__, L"237237237", 1000, {8, 8, 28, 28}, true},
        {__LINE__, L"closeButton", 2002, {420, 8, 450, 27}, true},
        {__LINE__, L"网络不给力，页面无法显示。", 0, {100, 190, 250, 208}, false},
        {__LINE__, L"或稍后再试", 0, {280, 190, 340, 208}, false},
        {__LINE__, L"正在加载页面，请稍等。。。", 0, {150, 143, 290, 163}, true},
        {__LINE__, L"kelvor_dlgj", 0, {33, 10, 140, 25}, true},
        {__LINE__, L"protocol", 5002, {254, 192, 278, 210}, false},
        {__LINE__, L"about:blank", 5001, {0, 34, 450, 300}, false},
    };
    const std::vector<ChildWindow> children = ChildWindowsOf(dialog);
    CHECK(children.size() == 9);
    for (size_t i = 0; i < children.size() && i < 9; ++i) {
        const Expected& e = expected[i];
        CHECK_AT(e.line, children[i].name == e.name && children[i].id == e.id);
        CHECK_AT(e.line, SameRect(children[i].rect, e.rect) && children[i].visible == e.visible);
    }
    HWND host = BrowserHostOf(dialog);
    CHECK(children.size() == 9 && children[8].className == L"AtlAxWin90");
    CHECK((GetWindowLongPtrW(host, GWL_STYLE) & ~WS_VISIBLE) == WS_CHILD);
    CHECK(BrowserHostControlTemp(host) != nullptr);  // the system web browser

    // The control's own report of the failed navigation reaches the dialog
    // through the connected sink and names the top-level browser: the error
    // widgets, whatever language the browser's error page would be in.
    CHECK(PumpUntilErrorsShow(dialog));
    Pump(1500);  // the poll goes on behind them and finds nothing
    CHECK(ShowsErrors(dialog));
    CHECK(Parent::Received().empty());
}

TEST(APressOnTheGreyDragsTheParentAndTheRefreshLinkLoadsAgain) {
    UiThreadLoop fixture;
    Parent parent;
    VertifyDlg dialog;
    dialog.Create(parent.window);
    dialog.ShowWindow(SW_SHOW);
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 250));
    Pump(200);
    CHECK(Parent::Received().size() == 1);
    if (!Parent::Received().empty()) {
        const Posted& drag = Parent::Received()[0];
        CHECK(drag.message == WM_NCLBUTTONDOWN && drag.wParam == HTCAPTION && drag.lParam == MAKELPARAM(300, 250));
    }

    // The refresh link's click notification, and releases that are no
    // notifications. A sink of the test's own, connected once the set-up's
    // navigation has failed, counts the navigations that fail after it.
    CHECK(PumpUntilErrorsShow(dialog));
    RecordingListener failures;
    CBrowserEventSink sink(failures);
    CHECK(sink.Connect(BrowserHostControlTemp(BrowserHostOf(dialog))));
    dialog.PostMessage(WM_LBUTTONUP, 1, 2002);
    dialog.PostMessage(WM_LBUTTONUP, 0, 1000);
    dialog.SendMessage(WM_LBUTTONUP, 0, 5002);
    CHECK(ShowsLoading(dialog));  // until the browser reports on the new navigation
    CHECK(PumpUntilErrorsShow(dialog));
    Pump(300);
    CHECK(failures.failed.size() == 1);  // the page was loaded once more
    CHECK(Parent::Received().size() == 1);
    CHECK(dialog.IsWindowVisible());
}

TEST(PressesOnTheTextsStayWithTheTexts) {
    UiThreadLoop fixture;
    Parent parent;
    VertifyDlg dialog;
    dialog.Create(parent.window);
    dialog.ShowWindow(SW_SHOW);
    // A static text that lets presses fall through to the dialog would drag
    // the welcome page when the user presses the title or a message.
    const std::wstring texts[] = {L"kelvor_dlgj", L"正在加载页面，请稍等。。。", L"网络不给力，页面无法显示。",
                                  L"或稍后再试"};
    int found = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetWindowTextW(child, name, 64);
        for (const std::wstring& text : texts) {
            if (text != name) continue;
            ++found;
            RECT rect;
            GetWindowRect(child, &rect);
            CHECK(SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(rect.left + 2, rect.top + 2)) == HTCLIENT);
        }
    }
    CHECK(found == 4);
}

TEST(TheQuitQuestionAnsweredWithContinueChangesNothing) {
    UiThreadLoop fixture;
    Parent parent;
    VertifyDlg dialog;
    dialog.Create(parent.window);
    dialog.ShowWindow(SW_SHOW);
    CHECK(PumpUntilErrorsShow(dialog));
    const UINT_PTR timer = SetTimer(nullptr, 0, 300, QuitAnswer::OnTimer);
    QuitAnswer::Seen() = 0;
    dialog.PostMessage(WM_LBUTTONUP, 0, 2002);  // the close button's click notification
    Pump(1500);
    CHECK(QuitAnswer::Seen() == 1);
    dialog.PostMessage(WM_CLOSE);
    Pump(1500);
    KillTimer(nullptr, timer);
    CHECK(QuitAnswer::Seen() == 2);
    CHECK(dialog.IsWindow() && dialog.IsWindowVisible());
    CHECK(Parent::Received().empty());  // no MSG_VERIFY_QUIT
    CHECK(ShowsErrors(dialog));
}

TEST(TheMessageFilterGoesWithTheDialog) {
    UiThreadLoop fixture;
    Parent parent;
    {
        VertifyDlg dialog;
        dialog.Create(parent.window);
        MSG key = {dialog, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
        fixture.loop.PreTranslateMessage(&key);  // asked while the dialog lives
    }
    // Asked again after the dialog went: a filter left behind would be called on a dead object.
    MSG key = {parent.window, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    CHECK(!fixture.loop.PreTranslateMessage(&key));
}

// DocumentComplete's arguments come as the browser sends them: last to first,
// the address as a VARIANT by reference; other events are not passed on.
TEST(TheSinkPassesOnDocumentCompleteWithItsBrowserAndAddressOnly) {
    RecordingListener listener;
    CBrowserEventSink sink(listener);
    FakeDispatch frame;
    BSTR address = SysAllocString(L"http://verify.example/page");
    VARIANT url;
    VariantInit(&url);
    url.vt = VT_BSTR;
    url.bstrVal = address;
    VARIANT arguments[2];
    VariantInit(&arguments[0]);
    arguments[0].vt = VT_VARIANT | VT_BYREF;
    arguments[0].pvarVal = &url;
    VariantInit(&arguments[1]);
    arguments[1].vt = VT_DISPATCH;
    arguments[1].pdispVal = &frame;
    DISPPARAMS byReference = {arguments, nullptr, 2, 0};
    CHECK(sink.Invoke(259, IID_NULL, 0, DISPATCH_METHOD, &byReference, nullptr, nullptr, nullptr) == S_OK);

    VARIANT direct[2] = {url, arguments[1]};  // the address as a plain BSTR
    DISPPARAMS byValue = {direct, nullptr, 2, 0};
    sink.Invoke(259, IID_NULL, 0, DISPATCH_METHOD, &byValue, nullptr, nullptr, nullptr);
    DISPPARAMS tooFew = {arguments, nullptr, 1, 0};
    sink.Invoke(259, IID_NULL, 0, DISPATCH_METHOD, &tooFew, nullptr, nullptr, nullptr);
    sink.Invoke(259, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr);
    sink.Invoke(252, IID_NULL, 0, DISPATCH_METHOD, &byReference, nullptr, nullptr, nullptr);  // NavigateComplete2
    SysFreeString(address);

    CHECK(listener.completed.size() == 2);
    for (const RecordingListener::Event& event : listener.completed)
        CHECK(event.browser == &frame && event.address == L"http://verify.example/page");
}

TEST(TheHostKeepsTheControlUntilItsWindowGoesAndTheSinkIsLetGo) {
    appModule.Init(GetModuleHandleW(nullptr));
    Parent parent;
    CHECK(RegisterBrowserHostClass() && RegisterBrowserHostClass());  // once, then already there
    HWND host = CreateWindowExW(0, kBrowserHostClass, L"about:blank", WS_CHILD | WS_VISIBLE, 0, 34, 450, 266,
                                parent.window, reinterpret_cast<HMENU>(5001), GetModuleHandleW(nullptr), nullptr);
    CHECK(host != nullptr);
    CHECK(BrowserHostControlTemp(parent.window) == nullptr);  // not a host
    IWebBrowser2* browser = BrowserHostWebBrowser(host);
    CHECK(browser != nullptr);

    RecordingListener listener;
    {
        CBrowserEventSink sink(listener);
        CHECK(sink.Connect(BrowserHostControlTemp(host)));
        const ULONG held = sink.AddRef() - 1;
        sink.Release();
        CHECK(held >= 1);  // the browser holds the sink while it is connected
        sink.Disconnect();
        CHECK(sink.AddRef() == 1);  // and lets it go on Unadvise
        sink.Release();
        CHECK(!sink.Connect(nullptr));
    }

    // Resizing and a forwarded key reach the control without harm, and the
    // forward gives the control's own answer to the key: 1 only when its
    // TranslateAccelerator took it. Wine's control has no document to take a
    // key (no HTML engine), so here both are 0: a claim of every key is
    // caught, a key the control takes is seen only on Windows.
    MoveWindow(host, 0, 0, 300, 200, TRUE);
    MSG key = {host, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    IOleInPlaceActiveObject* active = nullptr;
    CHECK(SUCCEEDED(BrowserHostControlTemp(host)->QueryInterface(IID_IOleInPlaceActiveObject,
                                                                 reinterpret_cast<void**>(&active))));
    const LRESULT ownAnswer = active && active->TranslateAccelerator(&key) == S_OK ? 1 : 0;
    if (active) active->Release();
    CHECK(ForwardMessageTo(host, &key) == ownAnswer);
    // A pointer that did not come through ForwardMessageTo is never followed:
    // another program could send or post one of its own.
    CHECK(SendMessageW(host, kForwardMessage, 0, 0x1234) == 0);
    PostMessageW(host, kForwardMessage, 0, 0x5678);
    CHECK(NavigateTo(browser, L"about:blank"));
    Pump(300);

    DestroyWindow(host);
    CHECK(BrowserHostControlTemp(host) == nullptr);
    CHECK(ForwardMessageTo(host, &key) == 0);
    if (browser) browser->Release();  // the caller's own reference outlives the host
}

TEST(NavigateErrorIsPassedOnWithItsBrowserObject) {
    RecordingListener listener;
    CBrowserEventSink sink(listener);
    FakeDispatch frame;
    NavigateErrorArguments arguments(&frame);
    DISPPARAMS parameters = arguments.Parameters();
    CHECK(sink.Invoke(kNavigateError, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr) == S_OK);
    sink.Invoke(kNavigateError, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr);
    CHECK(listener.failed.size() == 1 && listener.failed[0] == &frame);
    CHECK(listener.completed.empty());
    CHECK(arguments.cancel == VARIANT_FALSE);  // the browser goes on to its own error page, hidden
}

// Windows shows its error page in the system's display language, so only the
// browser's own report of the failure shows the error widgets everywhere. The
// test calls the dialog's sink as the browser would, right after a refresh
// and before Wine's own report on that navigation comes from the queue.
TEST(TheBrowsersReportOfAFailedTopLevelPageShowsTheErrorWidgets) {
    UiThreadLoop fixture;
    Parent parent;
    VertifyDlg dialog;
    dialog.Create(parent.window);
    dialog.ShowWindow(SW_SHOW);
    CHECK(PumpUntilErrorsShow(dialog));
    IWebBrowser2* browser = BrowserHostWebBrowser(BrowserHostOf(dialog));
    CHECK(browser != nullptr);
    CBrowserEventSink& events = VertifyDlgTestAccess::Events(dialog);
    dialog.SendMessage(WM_LBUTTONUP, 0, 5002);  // the refresh link
    CHECK(ShowsLoading(dialog));

    // A frame of the page that fails leaves the page as it is.
    FakeDispatch frame;
    NavigateErrorArguments frameFailed(&frame);
    DISPPARAMS parameters = frameFailed.Parameters();
    events.Invoke(kNavigateError, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
    CHECK(ShowsLoading(dialog));

    // The top-level page, named by another of its interfaces: the same object.
    IDispatch* top = nullptr;
    CHECK(browser && SUCCEEDED(browser->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&top))));
    NavigateErrorArguments pageFailed(top);
    parameters = pageFailed.Parameters();
    events.Invoke(kNavigateError, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
    CHECK(ShowsErrors(dialog));

    // The browser's error page then completes, in English: it stays hidden.
    VARIANT address;
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocString(L"res://ieframe.dll/dnserror.htm#http://verify.example/page");
    VARIANT completed[2] = {address, {}};
    completed[1].vt = VT_DISPATCH;
    completed[1].pdispVal = top;
    DISPPARAMS completion = {completed, nullptr, 2, 0};
    events.Invoke(259, IID_NULL, 0, DISPATCH_METHOD, &completion, nullptr, nullptr, nullptr);
    SysFreeString(address.bstrVal);
    CHECK(ShowsErrors(dialog));

    Pump(300);
    CHECK(ShowsErrors(dialog));
    CHECK(Parent::Received().empty());
    if (top) top->Release();
    if (browser) browser->Release();
}

// On Windows a script error of the page would raise the browser's own box
// over the installer; a silent browser raises none. Wine's control keeps the
// setting and answers for it.
TEST(TheDialogsBrowserIsSilent) {
    UiThreadLoop fixture;
    Parent parent;
    VertifyDlg dialog;
    dialog.Create(parent.window);
    IWebBrowser2* browser = BrowserHostWebBrowser(BrowserHostOf(dialog));
    VARIANT_BOOL silent = VARIANT_FALSE;
    CHECK(browser && SUCCEEDED(browser->get_Silent(&silent)));
    CHECK(silent == VARIANT_TRUE);
    if (browser) browser->Release();
}

// On Windows the control renders in the old version 7 mode unless the value
// named after the program asks for another; it reads it when the process
// creates its first control. Wine's control renders nothing here, so the test
// reads the value the dialog left.
TEST(AVerificationRunChoosesTheNewestEngineForThisProgramOnly) {
    UiThreadLoop fixture;
    Parent parent;
    DeleteOwnEmulationValue();
    {
        VertifyDlg product;  // no verification texts: no page, nothing written
        product.Create(parent.window);
        CHECK(!HasValue(HKEY_CURRENT_USER, kBrowserEmulationKey, kOwnName));
    }
    {
        VerificationTexts verification;
        VertifyDlg dialog;
        dialog.Create(parent.window);
        DWORD type = 0;
        DWORD mode = 0;
        CHECK(ReadDword(HKEY_CURRENT_USER, kBrowserEmulationKey, kOwnName, type, mode));
        CHECK(type == REG_DWORD && mode == 11001);
    }
    DeleteOwnEmulationValue();
}

TEST(TheEmulationValueIsWrittenOnlyWhenItDoesNotAlreadyHoldTheMode) {
    const wchar_t kKey[] = L"Software\\kelvor-test\\FeatureControl\\FEATURE_BROWSER_EMULATION";
    const wchar_t kOther[] = L"other.exe";  // another program's value in the same key
    const DWORD otherMode = 7000;
    struct Case {
        int line;
        const wchar_t* name;
        DWORD type;  // REG_NONE: no value before; the key itself is missing in the first case
        DWORD dword;
        const wchar_t* text;
        EmulationWrite result;
    };
    const Case cases[] = {
        {__LINE__, L"setup.exe", REG_NONE, 0, nullptr, EmulationWrite::Written},   // the key is made
        {__LINE__, L"setup.exe", REG_NONE, 0, nullptr, EmulationWrite::Written},   // the key is there
        {__LINE__, L"setup.exe", REG_DWORD, 7000, nullptr, EmulationWrite::Written},
        {__LINE__, L"setup.exe", REG_SZ, 0, L"11001", EmulationWrite::Written},  // the mode as text is no mode
        {__LINE__, L"setup.exe", REG_DWORD, 11001, nullptr, EmulationWrite::AlreadySet},
        {__LINE__, L"", REG_NONE, 0, nullptr, EmulationWrite::Failed},
    };
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\kelvor-test");
    bool first = true;
    for (const Case& c : cases) {
        if (!first) {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, c.name);
            RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kOther, REG_DWORD, &otherMode, sizeof(otherMode));
            if (c.type == REG_DWORD) RegSetKeyValueW(HKEY_CURRENT_USER, kKey, c.name, REG_DWORD, &c.dword, sizeof(DWORD));
            if (c.type == REG_SZ)
                RegSetKeyValueW(HKEY_CURRENT_USER, kKey, c.name, REG_SZ, c.text,
                                static_cast<DWORD>((wcslen(c.text) + 1) * sizeof(wchar_t)));
        }
        CHECK_AT(c.line, SetBrowserEmulation(HKEY_CURRENT_USER, kKey, c.name, 11001) == c.result);
        DWORD type = 0;
        DWORD mode = 0;
        if (c.result != EmulationWrite::Failed) {
            CHECK_AT(c.line, ReadDword(HKEY_CURRENT_USER, kKey, c.name, type, mode) && type == REG_DWORD && mode == 11001);
        } else {
            CHECK_AT(c.line, !HasValue(HKEY_CURRENT_USER, kKey, c.name));
        }
        if (!first)
            CHECK_AT(c.line, ReadDword(HKEY_CURRENT_USER, kKey, kOther, type, mode) && mode == otherMode);
        first = false;
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\kelvor-test");

    // The name is the last part of this program's path, and a buffer too small is refused.
    wchar_t name[MAX_PATH] = {};
    CHECK(OwnProgramFileName(name, MAX_PATH));
    CHECK(_wcsicmp(name, kOwnName) == 0);
    CHECK(!OwnProgramFileName(name, wcslen(kOwnName)));
}
