#include <string>
#include <vector>

#include "tests/check.h"
#include "wizard/path_display.h"
#include "wizard/welcome_rules.h"

namespace {

// A display buffer holding text (which must fit).
struct DisplayText {
    explicit DisplayText(const std::u16string& text) {
        buffer.assign(kDisplayTextCapacity, u'\0');
        text.copy(buffer.data(), text.size());
    }
    std::u16string Text() const { return buffer.data(); }
    std::vector<char16_t> buffer;
};

// Every text a folder goes through, shortening until the rule refuses.
std::vector<std::u16string> ShorteningSteps(const std::u16string& folder) {
    DisplayText display(folder);
    std::vector<std::u16string> steps = {display.Text()};
    while (ShortenPathForDisplay(display.buffer.data(), kDisplayTextCapacity)) {
        steps.push_back(display.Text());
        if (steps.size() > 50) break;
    }
    if (display.Text() != steps.back()) steps.push_back(u"<changed on refusal>");
    return steps;
}

// A measure that counts 7 pixels per unit and 16 pixels of height.
TextSize SevenPixelsPerUnit(const char16_t* text) {
    return {static_cast<int>(std::u16string(text).size()) * 7, 16};
}

bool SameRect(const PixelRect& a, const PixelRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(ShorteningHidesOneFolderMoreEachTimeUntilOnlyTheFirstAndLastRemain) {
    struct Case { int line; std::u16string folder; std::vector<std::u16string> steps; };
    const Case cases[] = {
        {__LINE__, u"C:\\a\\b\\c\\d", {u"C:\\a\\b\\c\\d", u"C:\\a\\b\\...\\d", u"C:\\a\\...\\d", u"C:\\...\\d"}},
        {__LINE__, u"C:\\Program Files (x86)\\kelvor",
         {u"C:\\Program Files (x86)\\kelvor", u"C:\\...\\kelvor"}},
        {__LINE__, u"C:\\kelvor", {u"C:\\kelvor"}},  // nothing in front of the last component to hide
        {__LINE__, u"kelvor", {u"kelvor"}},
        {__LINE__, u"", {u""}},
        {__LINE__, u"\\\\server\\share\\kelvor", {u"\\\\server\\share\\kelvor", u"\\\\server\\...\\kelvor",
                                                 u"\\\\...\\kelvor", u"\\...\\kelvor"}},
        {__LINE__, u"C:/a/b/c", {u"C:/a/b/c"}},  // only "\" separates
        {__LINE__, u"C:\\a/b\\c", {u"C:\\a/b\\c", u"C:\\...\\c"}},
        {__LINE__, u"C:\\a\\b\\", {u"C:\\a\\b\\", u"C:\\a\\...\\", u"C:\\...\\"}},  // an empty last component
        {__LINE__, u"D:\\游戏\\凯沃\\kelvor", {u"D:\\游戏\\凯沃\\kelvor", u"D:\\游戏\\...\\kelvor", u"D:\\...\\kelvor"}},
        // A folder typed with the marker already in it counts it as one folder.
        {__LINE__, u"C:\\x\\...\\y\\z", {u"C:\\x\\...\\y\\z", u"C:\\x\\...\\z", u"C:\\...\\z"}},
    };
    for (const Case& c : cases) CHECK_AT(c.line, ShorteningSteps(c.folder) == c.steps);
}

TEST(ShorteningRefusesAnyOtherCapacityAndTextWithoutRoom) {
    DisplayText display(u"C:\\a\\b\\c\\d");
    CHECK(!ShortenPathForDisplay(display.buffer.data(), 259));
    CHECK(!ShortenPathForDisplay(display.buffer.data(), 520));
    CHECK(display.Text() == u"C:\\a\\b\\c\\d");

    // No terminator within the 260 units: nothing is read beyond them or changed.
    std::vector<char16_t> full(kDisplayTextCapacity, u'\\');
    CHECK(!ShortenPathForDisplay(full.data(), kDisplayTextCapacity));
    CHECK(full == std::vector<char16_t>(kDisplayTextCapacity, u'\\'));

    // An empty folder name grows the text by three units; at 259 units that would not fit.
    const std::u16string grows = u"C:\\" + std::u16string(253, u'a') + u"\\\\d";
    CHECK(grows.size() == 259);
    DisplayText tight(grows);
    CHECK(!ShortenPathForDisplay(tight.buffer.data(), kDisplayTextCapacity));
    CHECK(tight.Text() == grows);
    const std::u16string roomy = u"C:\\" + std::u16string(249, u'a') + u"\\\\d";
    DisplayText fits(roomy);
    CHECK(ShortenPathForDisplay(fits.buffer.data(), kDisplayTextCapacity));
    CHECK(fits.Text() == u"C:\\" + std::u16string(249, u'a') + u"\\...\\d");
}

TEST(FolderLineIsCentredAndTheLinkFollowsItsRightEdge) {
    struct Case { int line; TextSize size; PixelRect text; PixelRect link; };
    const Case cases[] = {
        {__LINE__, {0, 0}, {234, 284, 235, 284}, {244, 280, 317, 304}},
        {__LINE__, {150, 17}, {159, 284, 310, 301}, {319, 280, 392, 304}},
        {__LINE__, {151, 17}, {159, 284, 310, 301}, {319, 280, 392, 304}},  // cx / 2 rounds down
        {__LINE__, {300, 17}, {84, 284, 385, 301}, {394, 280, 467, 304}},
        {__LINE__, {-3, 17}, {235, 284, 234, 301}, {243, 280, 316, 304}},  // toward zero, not down
    };
    for (const Case& c : cases) {
        CHECK_AT(c.line, SameRect(FolderTextRect(c.size), c.text));
        CHECK_AT(c.line, SameRect(ChangeFolderLinkRect(c.size.cx), c.link));
        // The link starts 9 pixels right of the text's right edge.
        if (c.size.cx >= 0) CHECK_AT(c.line, c.link.left - c.text.right == 9);
    }
}

TEST(FolderTextIsShortenedOnlyWhileWiderThanItsLine) {
    struct Case { int line; std::u16string folder; std::u16string shown; int width; int measures; };
    const std::u16string deep = u"C:\\Program Files (x86)\\Games\\Network\\Accelerators\\kelvor";  // 56 units
    const Case cases[] = {
        {__LINE__, u"C:\\Program Files (x86)\\kelvor", u"C:\\Program Files (x86)\\kelvor", 29 * 7, 1},
        {__LINE__, deep, u"C:\\Program Files (x86)\\Games\\...\\kelvor", 39 * 7, 3},
        // 42 units (294 pixels) fit, 43 do not.
        {__LINE__, u"C:\\" + std::u16string(37, u'a') + u"\\b", u"C:\\" + std::u16string(37, u'a') + u"\\b", 294, 1},
        {__LINE__, u"C:\\" + std::u16string(38, u'a') + u"\\b", u"C:\\...\\b", 56, 2},
        // One component too wide: shortened as far as it goes, then left wider than the line.
        {__LINE__, u"C:\\x\\" + std::u16string(60, u'k'), u"C:\\...\\" + std::u16string(60, u'k'), 67 * 7, 2},
    };
    for (const Case& c : cases) {
        DisplayText display(c.folder);
        int measures = 0;
        const TextSize size = FitFolderText(display.buffer.data(), [&](const char16_t* text) {
            ++measures;
            return SevenPixelsPerUnit(text);
        });
        CHECK_AT(c.line, display.Text() == c.shown);
        CHECK_AT(c.line, size.cx == c.width && size.cy == 16);
        CHECK_AT(c.line, measures == c.measures);
    }
}

TEST(OnlyANotificationWithWParamZeroAndAKnownIdIsAClick) {
    struct Case { int line; uintptr_t wParam; intptr_t lParam; WelcomeClick click; };
    const Case cases[] = {
        {__LINE__, 0, 2000, WelcomeClick::ExpressInstall}, {__LINE__, 0, 2001, WelcomeClick::Minimise},
        {__LINE__, 0, 2002, WelcomeClick::Quit},           {__LINE__, 0, 2003, WelcomeClick::ChangeFolder},
        {__LINE__, 0, 2005, WelcomeClick::OpenLicence},    {__LINE__, 0, 2004, WelcomeClick::None},
        {__LINE__, 0, 1000, WelcomeClick::None},           {__LINE__, 0, 2006, WelcomeClick::None},
        {__LINE__, 0, -2000, WelcomeClick::None},          {__LINE__, 1, 2000, WelcomeClick::None},
        {__LINE__, 8, 2002, WelcomeClick::None},  // MK_CONTROL: a real release with Ctrl held
        {__LINE__, static_cast<uintptr_t>(-1), 2003, WelcomeClick::None},
    };
    for (const Case& c : cases) CHECK_AT(c.line, WelcomeClickOf(c.wParam, c.lParam) == c.click);
}

TEST(CustomPagePositionTravelsInOneNumber) {
    struct Case { int line; int32_t lParam; PixelPoint at; };
    const Case cases[] = {
        {__LINE__, PackCustomPagePosition(237, 169), {237, 169}},
        {__LINE__, PackCustomPagePosition(0, 0), {0, 0}},
        {__LINE__, PackCustomPagePosition(-550, 150), {-550, 150}},  // a monitor left of the primary
        {__LINE__, PackCustomPagePosition(1500, 32767), {1500, 32767}},
        {__LINE__, static_cast<int32_t>(0xFFFF0010), {-1, 16}},
        {__LINE__, PackCustomPagePosition(100, -20), {100, -20}},  // a monitor above the primary
        {__LINE__, PackCustomPagePosition(-1920, -1080), {-1920, -1080}},
        {__LINE__, static_cast<int32_t>(0x00C8FFEC), {200, -20}},
    };
    for (const Case& c : cases) {
        const PixelPoint at = UnpackCustomPagePosition(c.lParam);
        CHECK_AT(c.line, at.x == c.at.x && at.y == c.at.y);
    }
}

TEST(ThePageComesBackWithItsTitleAreaOnTheMonitor) {
    struct Case { int line; PixelPoint at; PixelPoint kept; };
    const PixelRect work = {0, 0, 1024, 738};  // a taskbar of 30 pixels at the bottom
    const Case cases[] = {
        {__LINE__, {237, 169}, {237, 169}},      // on the monitor: unchanged
        {__LINE__, {100, -20}, {100, 0}},        // dragged past the top edge
        {__LINE__, {100, 65516}, {100, 690}},    // the old sign-less top: far below
        {__LINE__, {-500, 100}, {-450, 100}},    // 100 pixels of the title stay on the left
        {__LINE__, {1000, 100}, {924, 100}},     // and on the right
        {__LINE__, {-30000, -30000}, {-450, 0}},
        {__LINE__, {-450, 690}, {-450, 690}},    // exactly at the limits
    };
    for (const Case& c : cases) {
        const PixelPoint kept = KeepTitleAreaOn(c.at, 550, work);
        CHECK_AT(c.line, kept.x == c.kept.x && kept.y == c.kept.y);
    }
    // A monitor left of and above the primary one has negative coordinates of its own.
    const PixelPoint left = KeepTitleAreaOn({-1500, -900}, 550, {-1920, -1080, 0, 0});
    CHECK(left.x == -1500 && left.y == -900);
}

TEST(FadeTimersOfThePageAndWhatTheirEndDoes) {
    struct Case { int line; uintptr_t timerId; bool known; int firstAlpha; FadeEnd end; };
    const Case cases[] = {
        {__LINE__, 2012, true, 0, FadeEnd::None},        {__LINE__, 2013, true, 255, FadeEnd::Hide},
        {__LINE__, 100000, true, 255, FadeEnd::Hide},    {__LINE__, 2014, true, 255, FadeEnd::EndProcess},
        {__LINE__, 2011, false, 0, FadeEnd::None},       {__LINE__, 1, false, 0, FadeEnd::None},
    };
    for (const Case& c : cases) {
        const WelcomeFade* fade = WelcomeFadeOf(c.timerId);
        CHECK_AT(c.line, (fade != nullptr) == c.known);
        if (!fade) continue;
        CHECK_AT(c.line, FadeAlpha(fade->sequence, 0) == c.firstAlpha);
        CHECK_AT(c.line, FadeAlpha(fade->sequence, kFadeTicks - 1) == 255 - c.firstAlpha);
        CHECK_AT(c.line, fade->end == c.end);
    }
}

TEST(ExpressInstallChecksStopAtTheFirstFailureInOrder) {
    struct Case { int line; bool agreed; bool empty; bool made; float freeMB; ExpressRefusal refusal; int asked; };
    // asked: 1 when the folders were made, 2 when the free space was read too.
    const Case cases[] = {
        {__LINE__, true, false, true, 1000.0f, ExpressRefusal::None, 2},
        {__LINE__, false, false, true, 1000.0f, ExpressRefusal::NotAgreed, 0},
        {__LINE__, false, true, false, 0.0f, ExpressRefusal::NotAgreed, 0},
        {__LINE__, true, true, true, 1000.0f, ExpressRefusal::NoFolder, 0},
        {__LINE__, true, false, false, 1000.0f, ExpressRefusal::NoFolder, 1},
        {__LINE__, true, false, true, 21.99f, ExpressRefusal::DiskFull, 2},
        {__LINE__, true, false, true, 22.0f, ExpressRefusal::None, 2},  // exactly 22 MiB passes
        {__LINE__, true, false, true, 0.0f, ExpressRefusal::DiskFull, 2},  // an unreadable drive
    };
    for (const Case& c : cases) {
        int asked = 0;
        const ExpressRefusal refusal = ExpressInstallRefusal(
            c.agreed, c.empty, [&] { asked = 1; return c.made; }, [&] { asked = 2; return c.freeMB; });
        CHECK_AT(c.line, refusal == c.refusal);
        CHECK_AT(c.line, asked == c.asked);
    }
}

TEST(FreeBytesBecomeMebibytes) {
    struct Case { int line; uint32_t high, low; float mb; };
    const Case cases[] = {
        {__LINE__, 0, 0, 0.0f},
        {__LINE__, 0, 22u * 1048576u, 22.0f},
        {__LINE__, 0, 22u * 1048576u - 4096, 21.99609375f},
        {__LINE__, 0, 22u * 1048576u - 1, 22.0f},  // one byte short rounds to 22 in a float, and passes
        {__LINE__, 0, 0xFFFFFFFFu, 4096.0f},             // rounded to a float
        {__LINE__, 1, 0, 4096.0f},
        {__LINE__, 25, 1048576u * 512u, 102912.0f},       // 100.5 GiB
    };
    for (const Case& c : cases) CHECK_AT(c.line, FreeBytesToMB(c.high, c.low) == c.mb);
}
