// The skinned controls in real windows: pictures decoded from the program's
// own resources, faces painted, clicks reported to the parent.

#include <windows.h>

#include <vector>

#include "platform/app_module.h"
#include "platform/dialog_impl.h"
#include "tests/check.h"
#include "ui/alpha_image.h"
#include "ui/check_button.h"
#include "ui/page_background.h"
#include "ui/png_button.h"
#include "ui/skin_image.h"

namespace {

// A welcome-page-sized page from the empty template 129, with the page background.
class TestPage : public CDialogImpl<TestPage> {
public:
    enum { IDD = 129 };

    BEGIN_MSG_MAP(TestPage)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()

    CFirstBkgnd background;
    int erases = 0;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        MoveWindow(0, 0, 550, 400, FALSE);
        return TRUE;
    }
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
        ++erases;
        return background.OnEraseBackground(reinterpret_cast<HDC>(wParam));
    }
};

struct Notification {
    WPARAM wParam;
    LPARAM lParam;
};

// Dispatches what is queued and collects the WM_LBUTTONUP messages posted to the page.
std::vector<Notification> TakeClickNotifications(HWND page) {
    std::vector<Notification> found;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.hwnd == page && message.message == WM_LBUTTONUP)
            found.push_back({message.wParam, message.lParam});
        else
            DispatchMessageW(&message);
    }
    return found;
}

void Pump() { TakeClickNotifications(nullptr); }

COLORREF PixelOf(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

COLORREF PictureColour(int number, int x, int y) {
    CImage picture;
    LoadSkinImage(picture, number);
    const uint8_t* pixel = picture.GetPixelAddress(x, y);
    return RGB(pixel[2], pixel[1], pixel[0]);
}

void ReleaseOn(HWND control) { SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)); }

struct Fixture {
    Fixture() {
        appModule.Init(GetModuleHandleW(nullptr));
        page.Create(nullptr);
        page.ShowWindow(SW_SHOWNA);
        page.UpdateWindow();
        Pump();
    }
    TestPage page;
};

}  // namespace

TEST(DecodesEverySkinPictureToItsPixelFormat) {
    struct Case { int line; int number; int width, height, bpp; };
    const Case cases[] = {
        {__LINE__, 201, 550, 400, 24},  // RGB PNG
        {__LINE__, 206, 408, 66, 32},   // RGBA PNG
        {__LINE__, 208, 26, 13, 24},
        {__LINE__, 227, 240, 73, 32},   // palette with transparency
        {__LINE__, 235, 116, 29, 32},
        {__LINE__, 233, 400, 300, 24},  // JPEG
        {__LINE__, 234, 292, 46, 24},   // 24-bit BMP
    };
    for (const Case& c : cases) {
        CImage image;
        CHECK_AT(c.line, LoadSkinImage(image, c.number));
        CHECK_AT(c.line, image.GetWidth() == c.width && image.GetHeight() == c.height);
        CHECK_AT(c.line, image.GetBPP() == c.bpp && image.HasAlpha() == (c.bpp == 32));
    }
    CImage missing;
    CHECK(!LoadSkinImage(missing, 203) && missing.IsNull());
}

TEST(LoadingAgainReplacesThePictureAndStraightAlphaIsKept) {
    CImage image;
    LoadSkinImage(image, 206);
    // The button's corner is fully transparent; its caption centre is opaque.
    CHECK(image.GetPixelAddress(0, 0)[3] == 0);
    LoadSkinImage(image, 208);
    CHECK(image.GetWidth() == 26 && !image.HasAlpha());
    // A 24-bit picture is never premultiplied.
    const COLORREF before = PictureColour(208, 6, 6);
    PremultiplyAlpha(image, true);
    const uint8_t* pixel = image.GetPixelAddress(6, 6);
    CHECK(RGB(pixel[2], pixel[1], pixel[0]) == before);
}

TEST(PageBackgroundIsComposedOnceAndCopiedOnEveryErase) {
    Fixture fixture;
    CHECK(fixture.page.background.Composed());
    const int erases = fixture.page.erases;
    fixture.page.Invalidate(true);
    fixture.page.UpdateWindow();
    CHECK(fixture.page.erases > erases);
    CHECK(PixelOf(fixture.page, 300, 300) == PictureColour(201, 300, 300));
    CHECK(PixelOf(fixture.page, 0, 0) == PictureColour(201, 0, 0));  // the green border
}

TEST(PictureButtonShowsNormalWhilePressedHoverAfterAndNotifiesOnce) {
    Fixture fixture;
    CPngButton button;
    CHECK(button.Create(fixture.page, {174, 193, 378, 259}, L"PngButton", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0,
                        2000, 206) != nullptr);
    button.UpdateWindow();
    Pump();
    // A pixel inside the green body, away from the caption: frame 0 darker, frame 1 lighter.
    const COLORREF normal = PictureColour(206, 12, 33);
    const COLORREF hover = PictureColour(206, 204 + 12, 33);
    CHECK(normal != hover);
    CHECK(PixelOf(button, 12, 33) == normal);

    SendMessageW(button, WM_MOUSEHOVER, 0, 0);
    CHECK(button.State() == 1 && PixelOf(button, 12, 33) == hover);
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 33));
    CHECK(button.State() == 0 && PixelOf(button, 12, 33) == normal);
    CHECK(TakeClickNotifications(fixture.page).empty());  // a press alone says nothing

    ReleaseOn(button);
    CHECK(button.State() == 1 && PixelOf(button, 12, 33) == hover);
    const std::vector<Notification> clicks = TakeClickNotifications(fixture.page);
    CHECK(clicks.size() == 1 && clicks[0].wParam == 0 && clicks[0].lParam == 2000);
    // Transparent corners show the page; the white caption survives the white key.
    CHECK(PixelOf(button, 0, 0) == PixelOf(fixture.page, 174, 193));
}

TEST(OpaqueWhiteOfAStripIsShownAsAlmostWhite) {
    Fixture fixture;
    CImage strip;
    LoadSkinImage(strip, 206);
    int whiteX = -1, whiteY = -1;
    for (int y = 0; y < 66 && whiteX < 0; ++y)
        for (int x = 0; x < 204 && whiteX < 0; ++x) {
            const uint8_t* p = strip.GetPixelAddress(x, y);
            if (p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255) whiteX = x, whiteY = y;
        }
    CHECK(whiteX >= 0);
    CPngButton button;
    button.Create(fixture.page, {174, 193, 378, 259}, L"PngButton", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 2000, 206);
    button.UpdateWindow();
    Pump();
    CHECK(PixelOf(button, whiteX, whiteY) == RGB(255, 255, 254));
}

TEST(CheckBoxStartsTickedAndTwoReleasesLeaveItTicked) {
    Fixture fixture;
    CCheckButton box;
    CHECK(box.Create(fixture.page, {20, 330, 140, 350}, L"checkButton", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 2004,
                     L"已阅读并同意") != nullptr);
    CHECK(box.State() == 1);
    ReleaseOn(box);
    CHECK(box.State() == 0);
    ReleaseOn(box);
    CHECK(box.State() == 1);
    const std::vector<Notification> clicks = TakeClickNotifications(fixture.page);
    CHECK(clicks.size() == 2);
    for (const Notification& click : clicks) CHECK(click.wParam == 0 && click.lParam == 2004);
}

TEST(DarkCheckBoxPaintsItsWholeRectangle) {
    Fixture fixture;
    CCheckButton2 box;
    box.Create(fixture.page, {20, 300, 220, 320}, L"autorun", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 2009,
               L"生成桌面图标和任务栏图标");
    box.UpdateWindow();
    Pump();
    CHECK(PixelOf(box, 199, 19) == RGB(17, 30, 38));
    CHECK(PixelOf(box, 15, 0) == RGB(17, 30, 38));
}

TEST(ButtonWithoutItsPictureIsInvisibleAndStillNotifies) {
    Fixture fixture;
    CPngButton button;
    CHECK(button.Create(fixture.page, {100, 100, 160, 130}, L"ghost", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 77,
                        203) != nullptr);
    button.UpdateWindow();
    Pump();
    CHECK(PixelOf(button, 30, 15) == PictureColour(201, 130, 115));
    ReleaseOn(button);
    const std::vector<Notification> clicks = TakeClickNotifications(fixture.page);
    CHECK(clicks.size() == 1 && clicks[0].lParam == 77);
}

TEST(AlphaImageCarriesThePageUnderItsPicture) {
    Fixture fixture;
    CAlphaImage logo;
    CHECK(logo.Create(fixture.page, {13, 13, 233, 48}, L"LOGO", WS_CHILD | WS_VISIBLE, 0, 1000, 202) != nullptr);
    logo.UpdateWindow();
    Pump();
    // Where the logo is transparent, the control shows exactly the page picture under it.
    CImage picture;
    LoadSkinImage(picture, 202);
    int checked = 0;
    for (int y = 0; y < 35; y += 3)
        for (int x = 0; x < 220; x += 7)
            if (picture.GetPixelAddress(x, y)[3] == 0) {
                CHECK_AT(y * 1000 + x, PixelOf(logo, x, y) == PictureColour(201, 13 + x, 13 + y));
                ++checked;
            }
    CHECK(checked > 50);
}
