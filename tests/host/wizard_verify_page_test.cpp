#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/check.h"
#include "wizard/verify_page_rules.h"

namespace {

const std::u16string kPageAddress = u"http://verify.example/check?id=1";

// A browser that records navigations and answers the element look-up as told.
struct FakeBrowser : VerifyBrowser {
    void Navigate(const std::u16string& address) override {
        navigations.push_back(address);
        if (whileNavigating) whileNavigating();
    }
    bool HasElement(const char16_t* id) override {
        lookups.push_back(id);
        return elementPresent;
    }
    std::vector<std::u16string> navigations;
    std::vector<std::u16string> lookups;
    bool elementPresent = false;
    std::function<void()> whileNavigating;  // what the browser reports before Navigate returns
};

// A screen that keeps what is visible and counts what it was told.
struct FakeScreen : VerifyScreen {
    void Show(VerifyControls controls, bool visible) override {
        shown[controls] = visible;
        ++showCalls;
    }
    void ReportVerified() override { ++reports; }
    void StopPoll() override { ++stops; }
    bool Visible(VerifyControls controls) const {
        auto found = shown.find(controls);
        return found != shown.end() && found->second;
    }
    std::map<VerifyControls, bool> shown;
    int showCalls = 0;
    int reports = 0;
    int stops = 0;
};

struct Dialog {
    Dialog() : page(browser, screen, kPageAddress) { page.Start(); }
    void Complete(const std::u16string& address, const std::u16string& body) {
        page.OnDocumentComplete(address, [&](std::u16string& html) {
            html = body;
            return true;
        });
    }
    FakeBrowser browser;
    FakeScreen screen;
    VerifyPage page;
};

// Loading note, browser, error widgets.
struct Looks { bool note, browser, errors; };

bool LooksLike(const FakeScreen& screen, Looks looks) {
    return screen.Visible(VerifyControls::LoadingNote) == looks.note &&
           screen.Visible(VerifyControls::Browser) == looks.browser &&
           screen.Visible(VerifyControls::ErrorWidgets) == looks.errors;
}

constexpr Looks kLoadingLooks = {true, false, false};
constexpr Looks kPageLooks = {false, true, false};
constexpr Looks kErrorLooks = {false, false, true};

}  // namespace

TEST(SetUpLoadsTheVerificationPageBehindTheLoadingNote) {
    Dialog dialog;
    CHECK(dialog.browser.navigations == std::vector<std::u16string>{kPageAddress});
    CHECK(dialog.page.State() == VerifyState::Loading);
    CHECK(LooksLike(dialog.screen, kLoadingLooks));
}

TEST(CompletedDocumentsChooseBetweenPageAndErrorByTheBrowsersOwnPhrases) {
    struct Case { int line; std::u16string address; std::u16string body; VerifyState state; Looks looks; };
    const Case cases[] = {
        {__LINE__, kPageAddress, u"<p>请登录</p>", VerifyState::PageShown, kPageLooks},
        {__LINE__, kPageAddress, u"", VerifyState::PageShown, kPageLooks},  // an empty body holds neither phrase
        {__LINE__, u"res://ieframe.dll/dnserror.htm", u"<h1>此程序无法显示网页</h1>", VerifyState::Error, kErrorLooks},
        {__LINE__, kPageAddress, u"<div>抱歉，无法找到该网页。</div>", VerifyState::Error, kErrorLooks},
        {__LINE__, kPageAddress, u"此程序无法显示网", VerifyState::PageShown, kPageLooks},  // a cut phrase is no phrase
        {__LINE__, kPageAddress, u"This program cannot display the webpage", VerifyState::PageShown, kPageLooks},
        // A completed frame counts as much as the top-level document.
        {__LINE__, u"http://ads.example/frame.htm", u"<img>", VerifyState::PageShown, kPageLooks},
    };
    for (const Case& c : cases) {
        Dialog dialog;
        dialog.Complete(c.address, c.body);
        CHECK_AT(c.line, dialog.page.State() == c.state);
        CHECK_AT(c.line, LooksLike(dialog.screen, c.looks));
    }
}

TEST(TheFirstEmptyDocumentAndUnreadableBodiesChangeNothing) {
    Dialog blank;
    const int before = blank.screen.showCalls;
    bool bodyRead = false;
    blank.page.OnDocumentComplete(u"about:blank", [&](std::u16string& html) {
        bodyRead = true;
        html = u"此程序无法显示网页";
        return true;
    });
    CHECK(!bodyRead);
    CHECK(blank.page.State() == VerifyState::Loading && blank.screen.showCalls == before);

    // Compared case by case: any other spelling is a document like others.
    Dialog upper;
    upper.Complete(u"About:Blank", u"");
    CHECK(upper.page.State() == VerifyState::PageShown);

    // No document, no body, no text: the browser reports failure.
    Dialog unreadable;
    unreadable.page.OnDocumentComplete(kPageAddress, [](std::u16string& html) {
        html = u"无法找到该网页";
        return false;
    });
    unreadable.page.OnDocumentComplete(kPageAddress, BodyReader());
    CHECK(unreadable.page.State() == VerifyState::Loading && LooksLike(unreadable.screen, kLoadingLooks));
}

TEST(ThePollFindsTheElementInAnyStateOnceAndThenStops) {
    // Before any document completed, while loading.
    Dialog early;
    early.page.OnPoll();
    CHECK(early.page.State() == VerifyState::Loading && early.screen.reports == 0);
    early.browser.elementPresent = true;
    early.page.OnPoll();
    CHECK(early.page.State() == VerifyState::Verified);
    CHECK(LooksLike(early.screen, kPageLooks));
    CHECK(early.screen.reports == 1 && early.screen.stops == 1);
    CHECK(early.browser.lookups == (std::vector<std::u16string>{u"verifysuccess", u"verifysuccess"}));
    // A tick already queued when the timer stopped neither looks nor reports again.
    early.page.OnPoll();
    CHECK(early.screen.reports == 1 && early.browser.lookups.size() == 2);

    // The poll goes on behind an error page; the error widgets stay as they are.
    Dialog error;
    error.Complete(kPageAddress, u"此程序无法显示网页");
    error.page.OnPoll();
    CHECK(error.page.State() == VerifyState::Error && error.browser.lookups.size() == 1);
    error.browser.elementPresent = true;
    error.page.OnPoll();
    CHECK(error.page.State() == VerifyState::Verified && error.screen.reports == 1);
    CHECK(LooksLike(error.screen, {false, true, true}));
}

TEST(RefreshLoadsThePageAgainBehindTheLoadingNote) {
    Dialog dialog;
    dialog.Complete(kPageAddress, u"<b>无法找到该网页</b>");
    CHECK(LooksLike(dialog.screen, kErrorLooks));
    dialog.page.OnRefresh();
    CHECK(dialog.page.State() == VerifyState::Loading);
    CHECK(LooksLike(dialog.screen, kLoadingLooks));
    CHECK(dialog.browser.navigations == (std::vector<std::u16string>{kPageAddress, kPageAddress}));
    // The page that loads now is shown.
    dialog.Complete(kPageAddress, u"<p>ok</p>");
    CHECK(LooksLike(dialog.screen, kPageLooks));
}

// The browser's own report of a failed navigation shows the error widgets in
// any display language; its error page, completing next, is not shown.
TEST(AFailedNavigationShowsTheErrorWidgetsUntilTheNextLoad) {
    Dialog loading;
    loading.page.OnNavigateError();
    CHECK(loading.page.State() == VerifyState::Error && LooksLike(loading.screen, kErrorLooks));
    loading.Complete(u"res://ieframe.dll/dnserror.htm#http://verify.example/", u"<h1>This page can't be displayed</h1>");
    loading.Complete(u"http://ads.example/frame.htm", u"<img>");  // a frame of the failed page
    CHECK(loading.page.State() == VerifyState::Error && LooksLike(loading.screen, kErrorLooks));
    // The refresh link loads again, and what completes then is shown.
    loading.page.OnRefresh();
    CHECK(LooksLike(loading.screen, kLoadingLooks));
    CHECK(loading.browser.navigations == (std::vector<std::u16string>{kPageAddress, kPageAddress}));
    loading.Complete(kPageAddress, u"<p>请登录</p>");
    CHECK(loading.page.State() == VerifyState::PageShown && LooksLike(loading.screen, kPageLooks));

    // A page already shown whose next navigation fails.
    Dialog shown;
    shown.Complete(kPageAddress, u"<p>请登录</p>");
    shown.page.OnNavigateError();
    CHECK(shown.page.State() == VerifyState::Error && LooksLike(shown.screen, kErrorLooks));
    // The poll goes on behind it.
    shown.browser.elementPresent = true;
    shown.page.OnPoll();
    CHECK(shown.page.State() == VerifyState::Verified && shown.screen.reports == 1);

    // Once verified, a late failure changes nothing on the hidden dialog.
    const int before = shown.screen.showCalls;
    shown.page.OnNavigateError();
    CHECK(shown.page.State() == VerifyState::Verified && shown.screen.showCalls == before);
}

// A browser may report the failure before the navigation call returns.
TEST(AFailureReportedWhileTheNavigationIsAskedForStands) {
    Dialog dialog;
    dialog.browser.whileNavigating = [&] { dialog.page.OnNavigateError(); };
    dialog.page.OnRefresh();
    CHECK(dialog.page.State() == VerifyState::Error && LooksLike(dialog.screen, kErrorLooks));
}
