#pragma once
// What the welcome page, the custom page and the web page dialog share: the
// quit question and the end of the run, the pages' timer-stepped fades, and a
// place among the UI thread's message filters. What each page does with a
// confirmed quit or an ended fade stays in the page.

#include <windows.h>

#include "platform/app_module.h"
#include "platform/message_loop.h"
#include "ui/fade_steps.h"
#include "ui/window_effects.h"
#include "wizard/message_dialog_layout.h"
#include "wizard/progress_listeners.h"
#include "wizard/quit_dlg.h"

// Every way the run ends from a page: at once, exit code 0.
[[noreturn]] inline void EndWizardRun() { ExitProcess(0); }

// The quit question, modal on owner. True once the user confirmed the cancel;
// the question has then reported it itself.
inline bool ConfirmQuit(HWND owner) {
    CQuitDlg question;
    return question.DoModal(owner) == kQuitConfirmed;
}

// The fade of a page: every fade timer of the page ticks each
// kPageFadeInterval, and the page's table (WelcomeFadeOf, CustomFadeOf) says
// for each timer id which alpha sequence it runs and how it ends.
class CPageFade {
public:
    void Start(HWND page, UINT_PTR timerId) { fade.Start(page, timerId, kPageFadeInterval); }

    // For the page's WM_TIMER: fadeOfTimer is the table's row for the timer,
    // nullptr when the timer is not a fade (the message is then left
    // unhandled). Returns the row once its fade has run all its ticks and its
    // timer is stopped, for the page to run the fade's end; nullptr otherwise.
    template <typename Fade>
    const Fade* Tick(HWND page, UINT_PTR timerId, const Fade* fadeOfTimer, BOOL& handled) {
        if (!fadeOfTimer) {
            handled = FALSE;
            return nullptr;
        }
        if (!fade.Step(page, fadeOfTimer->sequence)) return nullptr;
        KillTimer(page, timerId);
        return fadeOfTimer;
    }

private:
    CWindowFade fade;
};

// A confirmed quit on a page that fades out of the run: the progress listeners
// hear the install was abandoned (-100), then the page fades out on its
// kFadeOutToExitTimer, whose end in the page's table ends the process.
inline void FadeOutToQuit(HWND page, CPageFade& fade) {
    NotifyProgressListeners(-100);
    fade.Start(page, kFadeOutToExitTimer);
}

// A page that filters the UI thread's messages before they are dispatched.
// It joins the thread's loop in its set-up and leaves it in OnDestroy; the
// loop asks the filter that joined last first. The idle handler asks for
// nothing more.
class CMessageLoopMember : public CMessageFilter, public CIdleHandler {
public:
    bool OnIdle() override { return false; }

protected:
    ~CMessageLoopMember() = default;

    void JoinMessageLoop() {
        loop = appModule.GetMessageLoop();
        if (loop) {
            loop->AddMessageFilter(this);
            loop->AddIdleHandler(this);
        }
    }

    void LeaveMessageLoop() {
        if (loop) {
            loop->RemoveIdleHandler(this);
            loop->RemoveMessageFilter(this);
            loop = nullptr;
        }
    }

private:
    CMessageLoop* loop = nullptr;  // the loop joined, until the page leaves it
};
