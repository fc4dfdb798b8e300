// The quit question and the message box, each shown modally on a thread of its
// own as a page would show it; the test thread finds the dialog, looks at it
// and answers it by posting clicks, then checks what the modal call returned.

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/app_module.h"
#include "tests/check.h"
#include "tests/windows/child_windows.h"
#include "tests/windows/modal_run.h"
#include "wizard/common_dlg.h"
#include "wizard/message_dialog_layout.h"
#include "wizard/quit_dlg.h"

namespace {

int CountButtons(const std::vector<ChildWindow>& children) {
    int count = 0;
    for (const ChildWindow& child : children) count += child.className == L"KelvorPngButton";
    return count;
}

const ChildWindow* FindChild(const std::vector<ChildWindow>& children, int id) {
    for (const ChildWindow& child : children)
        if (child.id == id) return &child;
    return nullptr;
}

// A real press and release on a button, as the mouse would deliver them.
void ClickButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// What must not end a dialog: the keyboard's and the system's ways out, and a
// notification with a non-zero wParam. Posted ahead of the real answer, so an
// early end would show as a different result.
void PostIgnoredWaysOut(HWND dialog) {
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    PostMessageW(dialog, WM_LBUTTONUP, 1, kQuitButtonId);
    PostMessageW(dialog, WM_LBUTTONUP, MK_LBUTTON, kContinueButtonId);
}

void Init() { appModule.Init(GetModuleHandleW(nullptr)); }

}  // namespace

TEST(MessageBoxAnswersYesNoAndOkFromItsButtons) {
    Init();
    enum How { kPostedNotification, kMouse };
    struct Case { int line; int mode; How how; int buttonId; INT_PTR result; };
    const Case cases[] = {
        {__LINE__, kYesNoMode, kPostedNotification, 1, 6},
        {__LINE__, kYesNoMode, kPostedNotification, 2, 7},
        {__LINE__, kYesNoMode, kMouse, 1, 6},
        {__LINE__, kYesNoMode, kMouse, 2, 7},
        {__LINE__, 0, kMouse, 1, 6},
        {__LINE__, 0, kPostedNotification, 1, 6},
    };
    for (const Case& c : cases) {
        ModalRun run;
        run.Start<CCommonDlg>(L"文件夹已经存在\n是否覆盖原有内容", c.mode);
        CHECK_AT(c.line, run.dialog != nullptr);
        if (!run.dialog) continue;
        CHECK_AT(c.line, GetPropW(run.dialog, kCommonDialogProperty) == run.dialog);
        PostIgnoredWaysOut(run.dialog);
        if (c.how == kMouse)
            ClickButton(run.dialog, c.buttonId);
        else
            PostMessageW(run.dialog, WM_LBUTTONUP, 0, c.buttonId);
        CHECK_AT(c.line, run.Finish() == c.result);
    }
}

TEST(MessageBoxLaysOutItsLabelAndOneOrTwoButtons) {
    Init();
    struct Case { int line; int mode; int buttons; RECT first; };
    const Case cases[] = {
        {__LINE__, kYesNoMode, 2, {70, 100, 142, 126}},
        {__LINE__, 0, 1, {114, 100, 186, 126}},
    };
    const wchar_t* text = L"磁盘空间不够\n请选择其它安装路径\n确保磁盘有42M的空间";
    for (const Case& c : cases) {
        ModalRun run;
        run.Start<CCommonDlg>(text, c.mode);
        CHECK_AT(c.line, run.dialog != nullptr);
        if (!run.dialog) continue;
        RECT client;
        GetClientRect(run.dialog, &client);
        CHECK_AT(c.line, client.right == 300 && client.bottom == 150);
        const std::vector<ChildWindow> children = ChildWindowsOf(run.dialog);
        CHECK_AT(c.line, CountButtons(children) == c.buttons);
        const ChildWindow* label = FindChild(children, kMessageLabelId);
        CHECK_AT(c.line, label && label->className == L"Static" && label->name == text);
        CHECK_AT(c.line, label && SameRect(label->rect, {30, 25, 270, 90}));
        const ChildWindow* first = FindChild(children, 1);
        CHECK_AT(c.line, first && first->name == L"continue" && SameRect(first->rect, c.first));
        CHECK_AT(c.line, (FindChild(children, 2) != nullptr) == (c.buttons == 2));
        PostMessageW(run.dialog, WM_LBUTTONUP, 0, kQuitButtonId);  // an OK-only box has no "no"
        PostMessageW(run.dialog, WM_LBUTTONUP, 0, kContinueButtonId);
        CHECK_AT(c.line, run.Finish() == (c.buttons == 2 ? 7 : 6));
    }
}

TEST(QuitQuestionGoesOnOrConfirmsTheCancelAndCarriesNoProperty) {
    Init();
    struct Case { int line; int buttonId; INT_PTR result; };
    const Case cases[] = {
        {__LINE__, 1, 1},
        {__LINE__, 2, 2},  // the reporter is not in this program: the event is skipped, the answer stands
    };
    for (const Case& c : cases) {
        ModalRun run;
        run.Start<CQuitDlg>();
        CHECK_AT(c.line, run.dialog != nullptr);
        if (!run.dialog) continue;
        CHECK_AT(c.line, GetPropW(run.dialog, kCommonDialogProperty) == nullptr);
        const std::vector<ChildWindow> children = ChildWindowsOf(run.dialog);
        CHECK_AT(c.line, CountButtons(children) == 2);
        const ChildWindow* first = FindChild(children, 1);
        const ChildWindow* second = FindChild(children, 2);
        CHECK_AT(c.line, first && first->name == L"continue" && SameRect(first->rect, {70, 80, 142, 106}));
        CHECK_AT(c.line, second && second->name == L"quit" && SameRect(second->rect, {160, 80, 232, 106}));
        PostIgnoredWaysOut(run.dialog);
        ClickButton(run.dialog, c.buttonId);
        CHECK_AT(c.line, run.Finish() == c.result);
    }
}
