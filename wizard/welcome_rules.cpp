#include "wizard/welcome_rules.h"

#include "wizard/path_display.h"

namespace {

constexpr int kFolderTextCentreLeft = 234;
constexpr int kFolderTextCentreRight = 235;
constexpr int kFolderTextTop = 284;
constexpr int kChangeFolderLinkOffset = 244;
constexpr int kChangeFolderLinkTop = 280;

const WelcomeFade kFades[] = {
    {kFadeInTimer, kPageFadeIn, FadeEnd::None},
    {kFadeOutTimer, kPageFadeOut, FadeEnd::Hide},
    {kFadeOutToCustomTimer, kPageFadeOut, FadeEnd::Hide},
    {kFadeOutToExitTimer, kPageFadeOut, FadeEnd::EndProcess},
};

}  // namespace

// cx / 2 rounds toward zero, as the page's integer arithmetic does.
PixelRect FolderTextRect(TextSize size) {
    return {kFolderTextCentreLeft - size.cx / 2, kFolderTextTop, kFolderTextCentreRight + size.cx / 2,
            kFolderTextTop + size.cy};
}

PixelRect ChangeFolderLinkRect(int folderTextWidth) {
    const int left = folderTextWidth / 2 + kChangeFolderLinkOffset;
    return {left, kChangeFolderLinkTop, left + kChangeFolderLinkWidth, kChangeFolderLinkTop + kChangeFolderLinkHeight};
}

TextSize FitFolderText(char16_t* text, const std::function<TextSize(const char16_t*)>& measure) {
    TextSize size = measure(text);
    while (size.cx > kMaxFolderTextWidth) {
        if (!ShortenPathForDisplay(text, kDisplayTextCapacity)) break;
        size = measure(text);
    }
    return size;
}

WelcomeClick WelcomeClickOf(uintptr_t wParam, intptr_t lParam) {
    if (wParam != 0) return WelcomeClick::None;
    switch (lParam) {
        case kExpressInstallId: return WelcomeClick::ExpressInstall;
        case kMinimiseId: return WelcomeClick::Minimise;
        case kCloseId: return WelcomeClick::Quit;
        case kChangeFolderId: return WelcomeClick::ChangeFolder;
        case kLicenceLinkId: return WelcomeClick::OpenLicence;
        default: return WelcomeClick::None;
    }
}

int32_t PackCustomPagePosition(int x, int y) {
    return static_cast<int32_t>((static_cast<uint32_t>(x & 0xFFFF) << 16) | static_cast<uint32_t>(y & 0xFFFF));
}

PixelPoint UnpackCustomPagePosition(int32_t lParam) {
    const auto bits = static_cast<uint32_t>(lParam);
    return {static_cast<int16_t>(bits >> 16), static_cast<int16_t>(bits & 0xFFFF)};
}

PixelPoint KeepTitleAreaOn(PixelPoint at, int width, const PixelRect& workArea) {
    const int lowestLeft = workArea.left - width + kTitleAreaMinWidth;
    const int highestLeft = workArea.right - kTitleAreaMinWidth;
    const int highestTop = workArea.bottom - kTitleAreaHeight;
    if (at.x < lowestLeft) at.x = lowestLeft;
    if (at.x > highestLeft) at.x = highestLeft;
    if (at.y > highestTop) at.y = highestTop;
    if (at.y < workArea.top) at.y = workArea.top;  // the title itself never above the top
    return at;
}

const WelcomeFade* WelcomeFadeOf(uintptr_t timerId) {
    for (const WelcomeFade& fade : kFades)
        if (fade.timerId == timerId) return &fade;
    return nullptr;
}

ExpressRefusal ExpressInstallRefusal(bool agreed, bool folderEmpty, const std::function<bool()>& makeFolders,
                                     const std::function<float()>& freeMB) {
    if (!agreed) return ExpressRefusal::NotAgreed;
    if (folderEmpty || !makeFolders()) return ExpressRefusal::NoFolder;
    if (freeMB() < kExpressInstallMinimumMB) return ExpressRefusal::DiskFull;
    return ExpressRefusal::None;
}

float FreeBytesToMB(uint32_t high, uint32_t low) {
    return static_cast<float>(static_cast<double>(high) * 4096.0 + static_cast<double>(low) / 1048576.0);
}
