// The skin gallery: every skinned control on the page it belongs to, at a fixed
// place on the screen, for people to look at and for the screenshot test.
//   ui_gallery.exe <ready file>   writes the file once everything is painted,
//                                 then waits until it is closed (60 s at most).

#include <windows.h>

#include "platform/app_module.h"
#include "platform/dialog_impl.h"
#include "platform/surface.h"
#include "ui/alpha_image.h"
#include "ui/check_button.h"
#include "ui/my_static_ctrl.h"
#include "ui/normal_image.h"
#include "ui/page_background.h"
#include "ui/percent_static.h"
#include "ui/png_button.h"
#include "ui/skin_image.h"
#include "ui/skin_style.h"
#include "ui/text_button.h"
#include "ui/window_effects.h"
#include "wizard/common_dlg.h"
#include "wizard/quit_dlg.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
constexpr DWORD kPictureStyle = WS_CHILD | WS_VISIBLE;

template <class T, class TBackground>
class GalleryPage : public CDialogImpl<T> {
public:
    BEGIN_MSG_MAP(GalleryPage)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    END_MSG_MAP()

protected:
    TBackground background;

private:
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
        return background.OnEraseBackground(reinterpret_cast<HDC>(wParam));
    }
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
        BeginWindowDrag(this->hwnd, lParam);
        handled = FALSE;
        return 0;
    }
};

// The welcome page's pieces on the page background.
class WelcomeGallery : public GalleryPage<WelcomeGallery, CFirstBkgnd> {
public:
    enum { IDD = 129 };
    void Build() {
        MoveWindow(0, 0, 550, 400, FALSE);
        logo.Create(hwnd, {13, 13, 233, 48}, L"LOGO", kPictureStyle, 0, 1000, 202);
        minimise.Create(hwnd, {480, 13, 510, 33}, L"minisizeButton", kButtonStyle, 0, 2001, 207);
        close.Create(hwnd, {510, 13, 540, 33}, L"closeButton", kButtonStyle, 0, 2002, 205);
        notice.Create(hwnd, {155, 97, 395, 170}, L"NOTICE", kPictureStyle, 0, 1000, 227);
        install.Create(hwnd, {174, 193, 378, 259}, L"PngButton", kButtonStyle, 0, 2000, 206);
        custom.Create(hwnd, {239, 270, 312, 294}, L"customInstall", kButtonStyle, 0, 2003, 209);
        agree.Create(hwnd, {20, 368, 120, 386}, L"checkButton", kButtonStyle, 0, 2004, L"已阅读并同意");
        licence.Create(hwnd, {120, 368, 170, 386}, L"protocol", kButtonStyle, 0, 2005);
    }

private:
    CAlphaImage logo, notice;
    CPngButton minimise, close, install, custom;
    CCheckButton agree;
    CTextButton licence;
};

// The progress page's pieces.
class ProgressGallery : public GalleryPage<ProgressGallery, CThirdBkgnd> {
public:
    enum { IDD = 131 };
    void Build() {
        MoveWindow(560, 0, 550, 400, FALSE);
        banner.Create(hwnd, {30, 100, 500, 270}, L"LOGO", kPictureStyle, 0, 1000, 226);
        percent.Create(hwnd, {25, 270, 82, 310}, L"percentStatic", WS_CHILD | WS_VISIBLE, 0, 0);
        percent.SetPercent(42);
        endCap.Create(hwnd, {519, 341, 524, 354}, L"progress", kPictureStyle, 0, 1000);
        endCap.SetPicture(220, 5, 13);
        endCap.Compose();
    }

private:
    CAlphaImage banner;
    CPercentStatic percent;
    CNormalImage endCap;
};

// A dialog whose background is one skin picture drawn on each erase.
template <class T>
class PicturePanel : public CDialogImpl<T> {
public:
    BEGIN_MSG_MAP(PicturePanel)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()

protected:
    int pictureNumber = 0;
    COLORREF flatColour = 0;

private:
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const RECT client = this->GetClientRect();
        FillSolid(dc, client, flatColour);
        CImage picture;
        if (pictureNumber) LoadSkinImage(picture, pictureNumber);
        picture.Draw(dc, 0, 0, picture.GetWidth(), picture.GetHeight(), 0, 0);
        return 1;
    }
};

// The post-install dialog's dark pieces.
class SetupGallery : public PicturePanel<SetupGallery> {
public:
    enum { IDD = 133 };
    void Build() {
        pictureNumber = 233;
        MoveWindow(0, 410, 400, 300, FALSE);
        close.Create(hwnd, {370, 1, 399, 30}, L"closeButton", kButtonStyle, 0, 7, 235);
        start.Create(hwnd, {127, 200, 273, 246}, L"startButton", kButtonStyle, 0, 6, 234);
        desktopIcons.Create(hwnd, {110, 165, 310, 185}, L"autorun", kButtonStyle, 0, 2009, L"生成桌面图标和任务栏图标");
    }

private:
    CPngButton close, start;
    CCheckButton2 desktopIcons;
};

// The web page dialog's grey pieces.
class WebGallery : public PicturePanel<WebGallery> {
public:
    enum { IDD = 132 };
    void Build() {
        flatColour = kFlatGrey;
        MoveWindow(410, 410, 450, 300, FALSE);
        logo.Create(hwnd, {8, 8, 28, 28}, L"237237237", kPictureStyle, 0, 1000, 232);
        title.Create(hwnd, {33, 10, 140, 25}, L"凯沃加速器", kButtonStyle, 0, 12, kRefreshLink);
        close.Create(hwnd, {420, 8, 450, 27}, L"closeButton", kButtonStyle, 0, 2002, 205);
        mascot.Create(hwnd, {180, 92, 249, 182}, L"237237237", kPictureStyle, 0, 1001, 231);
        status.Create(hwnd, {100, 190, 250, 208}, L"网络不给力，页面无法显示。", kButtonStyle, 0, 12, kStatusText);
        refresh.Create(hwnd, {252, 190, 278, 208}, L"protocol", kButtonStyle, 0, 5002);
        later.Create(hwnd, {280, 190, 340, 208}, L"或稍后再试", kButtonStyle, 0, 12, kStatusText);
    }

private:
    CAlphaImage logo, mascot;
    CMyStaticCtrl title, status, later;
    CPngButton close;
    CMyNormalTextButton refresh;
};

template <class T>
void Show(T& window) {
    window.Create(nullptr);
    window.Build();
    window.ShowWindow(SW_SHOWNA);
    window.UpdateWindow();
}

// The wizard's own dialogs, shown modelessly at a fixed place instead of centred.
template <class T>
void ShowAt(T& dialog, int x, int y) {
    dialog.Create(nullptr);
    dialog.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.ShowWindow(SW_SHOWNA);
    dialog.UpdateWindow();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    appModule.Init(instance);
    WelcomeGallery welcome;
    ProgressGallery progress;
    SetupGallery setup;
    WebGallery web;
    CQuitDlg quit;
    CCommonDlg question(L"安装程序检测到凯沃正在运行\n是否关闭程序继续安装？", 4);
    CCommonDlg notice(L"磁盘空间不够\n请选择其它安装路径\n确保磁盘有42M的空间", 0);
    Show(welcome);
    Show(progress);
    Show(setup);
    Show(web);
    ShowAt(quit, 870, 410);
    ShowAt(question, 870, 570);
    ShowAt(notice, 870, 730);

    const DWORD end = GetTickCount() + 60000;
    bool announced = false;
    while (GetTickCount() < end && IsWindow(welcome)) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        if (!announced && __argc > 1) {
            Sleep(300);  // let the last paints reach the screen
            CloseHandle(CreateFileW(__wargv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            announced = true;
        }
        Sleep(20);
    }
    appModule.Term();
    return 0;
}
