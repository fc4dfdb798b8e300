/*
 * Wraps a modal message box and adapts it into the callbacks a running-client check takes.
 */
#include "wizard/wizard_messages.h"

#include "wizard/common_dlg.h"
#include "wizard/message_dialog_layout.h"
#include "wizard/progress_listeners.h"

namespace {

int AskYesNo(const wchar_t* question) { return ShowWizardMessage(question, kYesNoMode); }

}  // namespace

int ShowWizardMessage(const wchar_t* text, int mode) {
    CCommonDlg message(text, mode);
    // GetActiveWindow returns null when the calling thread has no active window.
    return static_cast<int>(message.DoModal(GetActiveWindow()));
}

const ClientCheckDialogs kWizardClientCheckDialogs = {AskYesNo, NotifyProgressListeners};
