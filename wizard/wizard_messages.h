#pragma once
// The wizard's way of telling and asking the user: the program's own message
// box (CCommonDlg), modal and owned by the thread's active window.

#include "engine/running_client.h"

// Shows text with the OK button (mode 0) or yes/no (kYesNoMode); returns 6 or 7.
int ShowWizardMessage(const wchar_t* text, int mode);

// The running-client check's question and listener notice, as the wizard pages give them.
extern const ClientCheckDialogs kWizardClientCheckDialogs;
