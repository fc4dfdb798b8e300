#pragma once
// The web page dialog's behaviour without Windows: its display states, what
// a completed document, a verification poll and the refresh link do to them.
// The dialog feeds it the browser's events and carries out what it asks of
// the browser and the screen through two small interfaces.

#include <functional>
#include <string>
#include <utility>

enum class VerifyState { Loading, PageShown, Error, Verified };

// The groups of controls whose visibility changes with the state; the icon,
// the title and the close button stay visible throughout.
enum class VerifyControls { LoadingNote, Browser, ErrorWidgets };

// The address of the browser's first, empty document.
inline constexpr char16_t kBlankPageAddress[] = u"about:blank";
// The element the verification page adds once the visitor is verified.
inline constexpr char16_t kVerifiedElementId[] = u"verifysuccess";

// Phrases of the browser's own Chinese error pages: a second sign of a failed
// navigation, beside the browser's own report of it.
bool IsBrowserErrorPage(const std::u16string& bodyHtml);

class VerifyBrowser {
public:
    virtual void Navigate(const std::u16string& address) = 0;
    // Whether the browser's current top-level document holds an element with that id.
    virtual bool HasElement(const char16_t* id) = 0;

protected:
    ~VerifyBrowser() = default;
};

class VerifyScreen {
public:
    virtual void Show(VerifyControls controls, bool visible) = 0;
    virtual void ReportVerified() = 0;  // tell the welcome page
    virtual void StopPoll() = 0;

protected:
    ~VerifyScreen() = default;
};

// Reads the body HTML of the document that completed; false when there is no
// document, no body, or its text cannot be read.
using BodyReader = std::function<bool(std::u16string& html)>;

class VerifyPage {
public:
    VerifyPage(VerifyBrowser& browser, VerifyScreen& screen, std::u16string address)
        : browser(browser), screen(screen), address(std::move(address)) {}

    // Set-up: load the verification page and show the loading note.
    void Start();
    void OnDocumentComplete(const std::u16string& completedAddress, const BodyReader& readBody);
    // The browser reported that the top-level navigation failed; it shows its
    // own error page next, in the system's display language.
    void OnNavigateError();
    // One tick of the verification poll; it ends for good once the element was found.
    void OnPoll();
    // The refresh link: load the page again from the loading note.
    void OnRefresh();

    VerifyState State() const { return state; }

private:
    void Enter(VerifyState next);
    void LoadPage();

    VerifyBrowser& browser;
    VerifyScreen& screen;
    std::u16string address;
    VerifyState state = VerifyState::Loading;
    bool polling = true;
    bool navigationFailed = false;  // until the page is loaded again
};
