#include "wizard/verify_page_rules.h"

namespace {

// "此程序无法显示网页" (this program cannot display the web page) and
// "无法找到该网页" (the web page cannot be found).
constexpr char16_t kCannotDisplayPhrase[] = u"此程序无法显示网页";
constexpr char16_t kNotFoundPhrase[] = u"无法找到该网页";

}  // namespace

bool IsBrowserErrorPage(const std::u16string& bodyHtml) {
    return bodyHtml.find(kCannotDisplayPhrase) != std::u16string::npos ||
           bodyHtml.find(kNotFoundPhrase) != std::u16string::npos;
}

// The loading note goes up before the navigation starts, so that a failure
// the browser reports while it is still being asked stands.
void VerifyPage::Start() {
    Enter(VerifyState::Loading);
    LoadPage();
}

void VerifyPage::OnDocumentComplete(const std::u16string& completedAddress, const BodyReader& readBody) {
    if (completedAddress == kBlankPageAddress) return;  // the browser's first, empty document
    // After a failed navigation the documents that complete are the browser's
    // error page and what was left of the failed page: none is shown.
    if (navigationFailed) return;
    std::u16string html;
    if (!readBody || !readBody(html)) return;
    Enter(IsBrowserErrorPage(html) ? VerifyState::Error : VerifyState::PageShown);
}

// Once verified the welcome page has hidden the dialog for good.
void VerifyPage::OnNavigateError() {
    if (!polling) return;
    navigationFailed = true;
    Enter(VerifyState::Error);
}

// The poll may find the element before any document has completed, and goes
// on in every state until it does.
void VerifyPage::OnPoll() {
    if (!polling || !browser.HasElement(kVerifiedElementId)) return;
    polling = false;
    Enter(VerifyState::Verified);
    screen.ReportVerified();
    screen.StopPoll();
}

void VerifyPage::OnRefresh() {
    Enter(VerifyState::Loading);
    LoadPage();
}

void VerifyPage::LoadPage() {
    navigationFailed = false;
    browser.Navigate(address);
}

// Page shown and Verified leave the error widgets as they were.
void VerifyPage::Enter(VerifyState next) {
    state = next;
    switch (next) {
        case VerifyState::Loading:
            screen.Show(VerifyControls::Browser, false);
            screen.Show(VerifyControls::ErrorWidgets, false);
            screen.Show(VerifyControls::LoadingNote, true);
            break;
        case VerifyState::PageShown:
        case VerifyState::Verified:
            screen.Show(VerifyControls::LoadingNote, false);
            screen.Show(VerifyControls::Browser, true);
            break;
        case VerifyState::Error:
            screen.Show(VerifyControls::LoadingNote, false);
            screen.Show(VerifyControls::Browser, false);
            screen.Show(VerifyControls::ErrorWidgets, true);
            break;
    }
}
