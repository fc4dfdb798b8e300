#pragma once
// The layout and the answers of the two small message dialogs (the quit
// question and the program's own message box): which buttons each shows,
// where, with which picture, and what a click on each one ends the dialog with.

#include "ui/window_geometry.h"

constexpr int kMessageDialogWidth = 300;
constexpr int kMessageDialogHeight = 150;
constexpr int kMessageDialogPanel = 215;  // the light grey panel picture

// The message box's mode that asks a yes/no question (the value of MB_YESNO);
// every other mode shows a single OK button.
constexpr int kYesNoMode = 4;

// The system message box's answers, which the callers test for.
constexpr int kAnswerYes = 6;  // IDYES
constexpr int kAnswerNo = 7;   // IDNO
// The quit question's answers.
constexpr int kQuitContinue = 1;
constexpr int kQuitConfirmed = 2;  // IDCANCEL
// A click that ends nothing.
constexpr int kNoAnswer = 0;

// Both dialogs number their buttons 1 ("continue") and 2 ("quit").
constexpr int kContinueButtonId = 1;
constexpr int kQuitButtonId = 2;

struct DialogButton {
    int id;
    const wchar_t* windowName;
    int imageNumber;
    PixelRect rect;  // in dialog coordinates
};

struct DialogButtons {
    int count;
    DialogButton buttons[2];
};

DialogButtons QuitDialogButtons();
DialogButtons CommonDialogButtons(int mode);

// What the dialog ends with when the button `buttonId` is clicked; kNoAnswer for
// an id that is not one of the dialog's buttons.
int QuitDialogAnswer(int buttonId);
int CommonDialogAnswer(int mode, int buttonId);
