#include "wizard/message_dialog_layout.h"

namespace {

constexpr DialogButton kQuitContinueButton = {kContinueButtonId, L"continue", 217, {70, 80, 142, 106}};   // 继续安装
constexpr DialogButton kQuitCancelButton = {kQuitButtonId, L"quit", 216, {160, 80, 232, 106}};            // 取消安装
constexpr DialogButton kYesButton = {kContinueButtonId, L"continue", 228, {70, 100, 142, 126}};            // 是
constexpr DialogButton kNoButton = {kQuitButtonId, L"quit", 229, {160, 100, 232, 126}};                    // 否
constexpr DialogButton kOkButton = {kContinueButtonId, L"continue", 230, {114, 100, 186, 126}};           // 确定

bool HasButton(const DialogButtons& layout, int buttonId) {
    for (int i = 0; i < layout.count; ++i)
        if (layout.buttons[i].id == buttonId) return true;
    return false;
}

}  // namespace

DialogButtons QuitDialogButtons() { return {2, {kQuitContinueButton, kQuitCancelButton}}; }

DialogButtons CommonDialogButtons(int mode) {
    if (mode == kYesNoMode) return {2, {kYesButton, kNoButton}};
    return {1, {kOkButton, {}}};
}

int QuitDialogAnswer(int buttonId) {
    if (buttonId == kContinueButtonId) return kQuitContinue;
    if (buttonId == kQuitButtonId) return kQuitConfirmed;
    return kNoAnswer;
}

// A one-button box has no "quit" button, so a stray notification with its id
// cannot turn an OK-only message into a "no".
int CommonDialogAnswer(int mode, int buttonId) {
    if (!HasButton(CommonDialogButtons(mode), buttonId)) return kNoAnswer;
    return buttonId == kContinueButtonId ? kAnswerYes : kAnswerNo;
}
