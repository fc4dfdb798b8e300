// The post-install question, shown modally on a thread of its own as the
// install worker shows it; the test thread finds it, answers it by posting
// clicks, and checks the result and the mutex other programs look for.

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/app_module.h"
#include "tests/check.h"
#include "tests/windows/modal_run.h"
#include "tests/windows/screen_capture.h"
#include "wizard/setup_dlg.h"

namespace {

bool MutexExists() {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kSetupDialogMutexName);
    if (!mutex) return false;
    CloseHandle(mutex);
    return true;
}

// A press and release on a control, as the mouse would deliver them.
void Click(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT ChildRect(HWND dialog, int id) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring ChildName(HWND dialog, int id) {
    wchar_t name[64] = {};
    GetWindowTextW(GetDlgItem(dialog, id), name, 64);
    return name;
}

void Init() { appModule.Init(GetModuleHandleW(nullptr)); }

}  // namespace

TEST(SetupDialogAnswersWithTheBoxWhicheverWayItEnds) {
    Init();
    enum How { kPostedNotification, kMouse, kCloseCommand };
    struct Case { int line; bool clearBox; How how; int buttonId; INT_PTR result; };
    const Case cases[] = {
        {__LINE__, false, kMouse, kSetupStartButtonId, 6},
        {__LINE__, true, kMouse, kSetupStartButtonId, 7},
        {__LINE__, false, kMouse, kSetupCloseButtonId, 6},
        {__LINE__, true, kMouse, kSetupCloseButtonId, 7},
        {__LINE__, false, kPostedNotification, kSetupStartButtonId, 6},
        {__LINE__, true, kPostedNotification, kSetupCloseButtonId, 7},
        {__LINE__, false, kCloseCommand, 0, 6},
        {__LINE__, true, kCloseCommand, 0, 7},
    };
    for (const Case& c : cases) {
        ModalRun run;
        run.Start<CSetupDlg>();
        CHECK_AT(c.line, run.dialog != nullptr);
        if (!run.dialog) continue;
        // Ahead of the box's toggle: a wrong end here would answer 6 (box still ticked).
        PostMessageW(run.dialog, WM_LBUTTONUP, 0, kSetupShortcutBoxId);
        PostMessageW(run.dialog, WM_LBUTTONUP, MK_LBUTTON, kSetupStartButtonId);
        if (c.clearBox) Click(run.dialog, kSetupShortcutBoxId);
        if (c.how == kMouse) Click(run.dialog, c.buttonId);
        if (c.how == kPostedNotification) PostMessageW(run.dialog, WM_LBUTTONUP, 0, c.buttonId);
        if (c.how == kCloseCommand) PostMessageW(run.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        CHECK_AT(c.line, run.Finish() == c.result);
    }
}

TEST(SetupDialogIsATopmostDarkPanelWithItsButtonsAndBox) {
    Init();
    ModalRun run;
    run.Start<CSetupDlg>();
    CHECK(run.dialog != nullptr);
    if (!run.dialog) return;
    RECT client;
    GetClientRect(run.dialog, &client);
    CHECK(client.right == 400 && client.bottom == 300);
    CHECK((GetWindowLongPtrW(run.dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    CHECK(GetWindow(run.dialog, GW_OWNER) == nullptr);
    struct Control { int line; int id; const wchar_t* name; RECT rect; };
    const Control controls[] = {
        {__LINE__, kSetupCloseButtonId, L"closeButton", {370, 1, 399, 30}},
        {__LINE__, kSetupStartButtonId, L"startButton", {127, 200, 273, 246}},
        {__LINE__, kSetupShortcutBoxId, L"autorun", {116, 260, 289, 276}},
    };
    for (const Control& c : controls) {
        CHECK_AT(c.line, ChildName(run.dialog, c.id) == c.name);
        CHECK_AT(c.line, SameRect(ChildRect(run.dialog, c.id), c.rect));
    }

    // A point of the background away from every control shows the dark picture.
    // The update is sent to the dialog's thread and done before RedrawWindow returns.
    RedrawWindow(run.dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const wchar_t* shot = L"setup_dialog.bmp";
    CHECK(CaptureScreenToBmp(shot));
    POINT probe = {20, 150};
    ClientToScreen(run.dialog, &probe);
    COLORREF colour = 0;
    CHECK(BmpPixel(shot, probe.x, probe.y, colour));
    CHECK(GetRValue(colour) < 96 && GetGValue(colour) < 96 && GetBValue(colour) < 96);

    PostMessageW(run.dialog, WM_LBUTTONUP, 0, kSetupStartButtonId);
    CHECK(run.Finish() == 6);
}

// The mutex is created, not taken, so a second dialog opens the same object:
// both work, and the name lasts until the last of them ends.
TEST(SetupDialogMutexLastsWhileAnyDialogIsShown) {
    Init();
    CHECK(!MutexExists());
    ModalRun first, second;
    first.Start<CSetupDlg>();
    CHECK(first.dialog != nullptr && MutexExists());
    second.Start<CSetupDlg>();
    CHECK(second.dialog != nullptr && second.dialog != first.dialog);
    if (!first.dialog || !second.dialog) return;
    Click(first.dialog, kSetupShortcutBoxId);
    Click(first.dialog, kSetupStartButtonId);
    CHECK(first.Finish() == 7);
    CHECK(MutexExists());
    Click(second.dialog, kSetupStartButtonId);
    CHECK(second.Finish() == 6);
    CHECK(!MutexExists());
}
