#pragma once
// The progress page: starts the install worker, shows a paced percentage and
// bar that hold at 94 until the worker is done, posts each percentage to the
// progress listeners, then fades out and opens the finish notice, which ends
// the process. It has no buttons and cannot be closed or cancelled.

#include <windows.h>

#include <cstdint>

#include "engine/install_worker.h"
#include "platform/dialog_impl.h"
#include "platform/surface.h"
#include "ui/alpha_image.h"
#include "ui/normal_image.h"
#include "ui/page_background.h"
#include "ui/percent_static.h"
#include "ui/window_effects.h"
#include "wizard/progress_pacing.h"

class ThirdMainDlg : public CDialogImpl<ThirdMainDlg> {
public:
    enum { IDD = 131 };

    // How the page starts the worker; the parameter is the worker's.
    using WorkerStarter = void (*)(int32_t workerParam);

    // Starts the real install worker, handing it the shortcut question. A
    // folder the worker refuses is told with refusedFolderMessage, the message
    // the opening page gives for a folder it cannot install into.
    explicit ThirdMainDlg(const wchar_t* refusedFolderMessage);
    ThirdMainDlg(WorkerStarter startWorker, const wchar_t* refusedFolderMessage);

    BEGIN_MSG_MAP(ThirdMainDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()

private:
    void PlacePage();
    void LoadBarPictures();
    void CreateControls();
    void OnProgressTick();
    void Complete();
    void DrawBar();
    void OpenFinishPage();
    const wchar_t* StopMessage(InstallStop reason) const;

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);

    CThirdBkgnd background;
    CAlphaImage logo;
    CAlphaImage banner;
    CNormalImage endCap;  // hidden until the bar is complete
    CPercentStatic percent;
    CWindowFade fade;
    CSurface heads[kHeadFrames];  // the head picture's three frames, opaque
    CSurface fillSlice;           // one column of the fill, stretched sideways
    ProgressPace pace;
    WorkerStarter startWorker;
    const wchar_t* refusedFolderMessage;
};
