#include "wizard/message_dialog_layout.h"

#include "tests/check.h"

namespace {

bool Inside(const PixelRect& r) {
    return r.left >= 0 && r.top >= 0 && r.right <= kMessageDialogWidth && r.bottom <= kMessageDialogHeight &&
           r.left < r.right && r.top < r.bottom;
}

bool Apart(const PixelRect& a, const PixelRect& b) {
    return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

}  // namespace

TEST(OnlyTheYesNoModeShowsTwoButtonsAndTheOkButtonIsCentred) {
    struct Case { int line; int mode; int count; };
    const Case cases[] = {
        {__LINE__, 4, 2},
        {__LINE__, 0, 1},   // every caller's "OK only"
        {__LINE__, 1, 1},   // MB_OKCANCEL is not a two-button mode here
        {__LINE__, 3, 1},
        {__LINE__, 5, 1},
        {__LINE__, -4, 1},
    };
    for (const Case& c : cases) {
        const DialogButtons layout = CommonDialogButtons(c.mode);
        CHECK_AT(c.line, layout.count == c.count);
        CHECK_AT(c.line, layout.buttons[0].id == kContinueButtonId && Inside(layout.buttons[0].rect));
        if (c.count == 1) {
            const PixelRect& ok = layout.buttons[0].rect;
            CHECK_AT(c.line, ok.left + ok.right == kMessageDialogWidth);
        }
    }
}

TEST(TwoButtonLayoutsHoldContinueThenQuitSideBySideInsideTheDialog) {
    const DialogButtons layouts[] = {QuitDialogButtons(), CommonDialogButtons(kYesNoMode)};
    for (const DialogButtons& layout : layouts) {
        CHECK(layout.count == 2);
        const DialogButton& first = layout.buttons[0];
        const DialogButton& second = layout.buttons[1];
        CHECK(first.id == kContinueButtonId && second.id == kQuitButtonId);
        CHECK(Inside(first.rect) && Inside(second.rect) && Apart(first.rect, second.rect));
        CHECK(first.rect.right <= second.rect.left && first.rect.top == second.rect.top);
        CHECK(first.imageNumber != second.imageNumber);
    }
    // The yes/no pair sits under the message label, which ends at y 90.
    CHECK(CommonDialogButtons(kYesNoMode).buttons[0].rect.top >= 90);
}

TEST(ClicksMapToTheMessageBoxAnswers) {
    struct Case { int line; int mode; int buttonId; int answer; };
    const Case cases[] = {
        {__LINE__, kYesNoMode, 1, 6},
        {__LINE__, kYesNoMode, 2, 7},
        {__LINE__, kYesNoMode, 0, kNoAnswer},
        {__LINE__, kYesNoMode, 3, kNoAnswer},
        {__LINE__, kYesNoMode, 1001, kNoAnswer},  // the message label
        {__LINE__, 0, 1, 6},
        {__LINE__, 0, 2, kNoAnswer},  // an OK-only box never answers "no"
        {__LINE__, 0, -1, kNoAnswer},
    };
    for (const Case& c : cases) CHECK_AT(c.line, CommonDialogAnswer(c.mode, c.buttonId) == c.answer);
}

TEST(QuitQuestionAnswersContinueOrConfirmedCancel) {
    struct Case { int line; int buttonId; int answer; };
    const Case cases[] = {
        {__LINE__, 1, 1},
        {__LINE__, 2, 2},
        {__LINE__, 0, kNoAnswer},
        {__LINE__, 3, kNoAnswer},
        {__LINE__, 6, kNoAnswer},
    };
    for (const Case& c : cases) CHECK_AT(c.line, QuitDialogAnswer(c.buttonId) == c.answer);
}
