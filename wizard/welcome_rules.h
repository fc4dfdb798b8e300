#pragma once
// The welcome page's rules over numbers and texts: where the install folder
// line and the change-folder link go, how the folder is fitted to its line,
// what a click or a fade timer means, which check stops an express install,
// and the free-space arithmetic. No Windows calls: the page feeds these with
// what Windows reports.

#include <cstdint>
#include <functional>

#include "ui/fade_steps.h"
#include "ui/window_geometry.h"

constexpr int kWelcomePageWidth = 550;
constexpr int kWelcomePageHeight = 400;
constexpr int kVerifyPageWidth = 450;  // while the verification page is shown
constexpr int kVerifyPageHeight = 300;

// Control ids of the welcome page (both pictures carry 1000).
constexpr int kPictureId = 1000;
constexpr int kExpressInstallId = 2000;  // "PngButton"
constexpr int kMinimiseId = 2001;        // "minisizeButton"
constexpr int kCloseId = 2002;           // "closeButton"
constexpr int kChangeFolderId = 2003;    // "customInstall"
constexpr int kAgreementId = 2004;       // "checkButton"
constexpr int kLicenceLinkId = 2005;     // "protocol"

// The install folder line is shortened until it is at most this wide.
constexpr int kMaxFolderTextWidth = 300;
constexpr int kChangeFolderLinkWidth = 73;
constexpr int kChangeFolderLinkHeight = 24;

struct TextSize {
    int cx;
    int cy;
};

// The folder line's rectangle on the page: centred on x = 234.5, from y = 284.
PixelRect FolderTextRect(TextSize size);

// The change-folder link's rectangle: 9 pixels right of the folder line's right edge, from y = 280.
PixelRect ChangeFolderLinkRect(int folderTextWidth);

// Measures, then shortens (ShortenPathForDisplay) and measures again while the
// text is wider than kMaxFolderTextWidth and can still be shortened. text is
// the 260-unit display buffer. Returns the last size measured.
TextSize FitFolderText(char16_t* text, const std::function<TextSize(const char16_t*)>& measure);

// What a click notification asks for. Only wParam 0 is a notification; the
// agreement box and the pictures ask for nothing (the page reads the box's
// state when it needs it).
enum class WelcomeClick { None, ExpressInstall, Minimise, Quit, ChangeFolder, OpenLicence };
WelcomeClick WelcomeClickOf(uintptr_t wParam, intptr_t lParam);

// The custom page's back button sends the page's new top-left corner packed
// into lParam: x in the high 16 bits, y in the low 16 bits, each a signed
// 16-bit number, so that a page above or left of the primary monitor comes
// back where it was (a non-negative corner is packed as x << 16 | y).
constexpr uintptr_t kShowFromCustomPage = 50000;  // WM_SHOWWINDOW's wParam
int32_t PackCustomPagePosition(int x, int y);
PixelPoint UnpackCustomPagePosition(int32_t lParam);

// The corner at which a page of the given width shows at least its title
// area (the top kTitleAreaHeight pixels, kTitleAreaMinWidth of them across)
// inside workArea, the work area of the monitor nearest to it: at moved in as
// little as that takes.
constexpr int kTitleAreaHeight = 48;
constexpr int kTitleAreaMinWidth = 100;
PixelPoint KeepTitleAreaOn(PixelPoint at, int width, const PixelRect& workArea);

// The welcome page's fades: each timer id with its alpha sequence and what
// happens when it has run its 18 ticks.
enum class FadeEnd { None, Hide, EndProcess };
struct WelcomeFade {
    unsigned timerId;
    FadeSequence sequence;
    FadeEnd end;
};
// nullptr for a timer id that is not a fade of the page.
const WelcomeFade* WelcomeFadeOf(uintptr_t timerId);

// Why an express install cannot start, checked in this order; None when it can.
enum class ExpressRefusal { None, NotAgreed, NoFolder, DiskFull };
// The folder chain and the free space are only looked at after the steps
// before them passed: a caller may fill them lazily through these callbacks.
ExpressRefusal ExpressInstallRefusal(bool agreed, bool folderEmpty, const std::function<bool()>& makeFolders,
                                     const std::function<float()>& freeMB);

// The disk check's threshold, in MiB; the message speaks of 20M.
constexpr float kExpressInstallMinimumMB = 22.0f;

// Free bytes (as two 32-bit halves) in MiB, computed in floating point.
float FreeBytesToMB(uint32_t high, uint32_t low);
