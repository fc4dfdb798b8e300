// Window and dialog objects destroyed while their windows still exist: the
// windows go with them, whatever the order, and no message of a window whose
// object is gone reaches that object (a call into a half-destroyed object
// ends the process).

#include <windows.h>

#include <memory>

#include "platform/app_module.h"
#include "platform/dialog_impl.h"
#include "platform/window_impl.h"
#include "tests/check.h"

namespace {

// Objects whose destructor has finished its own part. A message that reaches
// one of them is a message to a half-destroyed object.
int messagesToTornDownObjects = 0;

class TestLabel : public CWindowImpl<TestLabel> {
public:
    DECLARE_WND_SUPERCLASS(L"KelvorTeardownLabel", L"STATIC")

    BEGIN_MSG_MAP(TestLabel)
        MESSAGE_RANGE_HANDLER(1, 0xFFFF, OnAny)  // every message but WM_NULL
    END_MSG_MAP()

    ~TestLabel() override { tornDown = true; }

private:
    LRESULT OnAny(UINT, WPARAM, LPARAM, BOOL& handled) {
        if (tornDown) ++messagesToTornDownObjects;
        handled = FALSE;
        return 0;
    }
    bool tornDown = false;
};

// A page from the empty template 129 with two control objects as members; it
// leaves its window to the framework's destructor.
class TestPage : public CDialogImpl<TestPage> {
public:
    enum { IDD = 129 };

    BEGIN_MSG_MAP(TestPage)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    END_MSG_MAP()

    TestLabel first;
    TestLabel second;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        first.Create(hwnd, {0, 0, 50, 20}, L"first", 0, 0, 1);
        second.Create(hwnd, {0, 30, 50, 50}, L"second", 0, 0, 2);
        return TRUE;
    }
};

// Each case starts with the module ready (once) and no message counted.
void Start() {
    static const bool moduleReady = (appModule.Init(GetModuleHandleW(nullptr)), true);
    (void)moduleReady;
    messagesToTornDownObjects = 0;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

TEST(page_object_destroyed_with_its_window_alive_takes_it_and_its_controls_down) {
    Start();
    auto page = std::make_unique<TestPage>();
    CHECK(page->Create(nullptr) != nullptr);
    const HWND window = page->hwnd, first = page->first.hwnd, second = page->second.hwnd;
    CHECK(IsWindow(first) && IsWindow(second));
    page->ShowWindow(SW_SHOW);
    Pump();
    page.reset();
    CHECK(!IsWindow(window) && !IsWindow(first) && !IsWindow(second));
    CHECK(messagesToTornDownObjects == 0);
}

TEST(control_object_destroyed_before_its_parent_window_leaves_the_parent_working) {
    Start();
    TestPage page;
    CHECK(page.Create(nullptr) != nullptr);
    auto label = std::make_unique<TestLabel>();
    CHECK(label->Create(page, {0, 60, 50, 80}, L"third", 0, 0, 3) != nullptr);
    const HWND third = label->hwnd;
    label.reset();
    CHECK(!IsWindow(third));
    CHECK(page.IsWindow());
    page.SendMessage(WM_NULL);
    CHECK(page.DestroyWindow());
    CHECK(messagesToTornDownObjects == 0);
}

// An object destroyed on a thread that does not own its window cannot take
// the window down; later messages of that window must not reach it.
DWORD WINAPI DeleteObject(void* object) {
    delete static_cast<TestLabel*>(object);
    return 0;
}

TEST(window_outliving_its_object_no_longer_reaches_it) {
    Start();
    TestPage page;
    CHECK(page.Create(nullptr) != nullptr);
    auto* label = new TestLabel;
    CHECK(label->Create(page, {0, 60, 50, 80}, L"fourth", 0, 0, 4) != nullptr);
    const HWND fourth = label->hwnd;
    HANDLE thread = CreateThread(nullptr, 0, DeleteObject, label, 0, nullptr);
    CHECK(thread != nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CHECK(IsWindow(fourth));
    SendMessageW(fourth, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"still here"));
    wchar_t text[16] = {};
    GetWindowTextW(fourth, text, 16);
    CHECK(lstrcmpW(text, L"still here") == 0);  // the system class still serves it
    CHECK(DestroyWindow(fourth));
    CHECK(page.DestroyWindow());
    CHECK(messagesToTornDownObjects == 0);
}

}  // namespace
