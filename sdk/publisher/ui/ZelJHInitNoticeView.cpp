/*
 * Builds and fills the start-up notice popup. didInit creates the background, the close button,
 * the title and three content views (plain text, web page, link text) that share one frame and
 * start hidden. binData reads data.notice_data and reveals only the view its type names. show lays
 * the popup out for the current orientation and presents it, keeping the returned cover so
 * dissmiss can remove it. The view is its own text, navigation, UI and script-message delegate,
 * and every link it opens goes through openZelJHWebLink.
 */
#include "sdk/publisher/ui/ZelJHInitNoticeView.h"

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"
#include "sdk/publisher/ui/ZelJHPopup.h"

namespace publisher {

using foundation::Value;

namespace {
// Body colour of the plain-text notice; the next two are the body colour of the link notice and
// the colour of its link run.
const ui::Color kTextColor = ui::Color::rgb255(130, 89, 73);
const ui::Color kLinkTextColor = ui::Color::rgb255(152, 113, 91);
const ui::Color kLinkColor = ui::Color::rgb255(33, 175, 215);

// Both text notices share this setup. They start hidden so that binData can show only the one its
// type picks.
std::shared_ptr<ui::TextView> makeNoticeText(ui::Color color) {
    auto tv = ui::make<ui::TextView>();
    tv->setFont(ui::Font::systemFont(16));
    tv->setTextColor(color);
    tv->setBackgroundColor(ui::Color::clear());
    tv->setEditable(false);
    tv->setTextAlignment(ui::TextAlignment::Left);
    tv->setHidden(true);
    return tv;
}

// A server text as the notice shows it: what cannot be shown (a NUL, bytes that are no
// UTF-8) reads as U+FFFD, and the rest of the text stays.
std::string shownText(const Value& value) {
    // Invalid bytes are replaced first, so the loop below only has NULs left to deal with.
    std::string text = foundation::utf16::toValidUtf8(value.stringValue());
    // The search resumes three bytes past a replaced NUL, the length of U+FFFD in UTF-8, so the
    // inserted bytes are never rescanned. For example, "a\0\0": the NUL at 1 is replaced, the text
    // grows to 5 bytes, and the search from 4 finds the second NUL at 4.
    for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 3))
        text.replace(at, 1, "\xEF\xBF\xBD");
    return text;
}
}  // namespace

// Only the scheme is checked. Any other address, including one with no readable scheme, returns
// false and opens nothing.
bool openZelJHWebLink(const std::string& url) {
    std::string scheme = device::UrlOpener::schemeOf(url);
    if (scheme != "http" && scheme != "https") return false;
    device::UrlOpener::shared().openURL(url);
    return true;
}

void ZelJHInitNoticeView::didInit() {
    background_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/bg_init"));
    background_->setUserInteractionEnabled(true);
    addSubview(background_);

    // The action holds the view weakly, so the button does not keep its own popup alive.
    closeBtn_ = makeZelJHImageButton("ZelFUNSDK.bundle/portrait/bg_sure", [weak = weakSelf<ZelJHInitNoticeView>()] {
        if (auto self = weak.lock()) self->dissmiss();
    });
    addSubview(closeBtn_);

    titleLabel_ = ui::make<ui::Label>();
    titleLabel_->setTextColor(ui::Color::whiteColor());
    titleLabel_->setFont(ui::Font::boldSystemFont(20));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    addSubview(titleLabel_);

    textView_ = makeNoticeText(kTextColor);
    addSubview(textView_);

    ui::WebViewConfiguration configuration;
    // The handler is registered under kScriptMessageName, and didReceiveScriptMessage checks that
    // name again.
    configuration.userContentController->addScriptMessageHandler(weakSelf<ZelJHInitNoticeView>(), kScriptMessageName);
    webView_ = ui::make<ui::WebView>(ui::Rect{}, configuration);
    webView_->setBackgroundColor(ui::Color::whiteColor());
    webView_->setNavigationDelegate(weakSelf<ZelJHInitNoticeView>());
    webView_->setUIDelegate(weakSelf<ZelJHInitNoticeView>());
    webView_->setHidden(true);
    addSubview(webView_);

    linkTextView_ = makeNoticeText(kLinkTextColor);
    addSubview(linkTextView_);

    // Laying out here gives the views their size before binData. show lays out again, so an
    // orientation change since init is picked up.
    layoutForOrientation();
}

// The design frames of the portrait or the landscape popup, scaled.
void ZelJHInitNoticeView::layoutForOrientation() {
    const bool landscape = ZelJHIsLandscape();
    ui::Rect popup = landscape ? ZelJHScaledRect(0, 0, 400, 320) : ZelJHScaledRect(0, 0, 360, 360);
    ui::Rect content = landscape ? ZelJHScaledRect(20, 40, 360, 215) : ZelJHScaledRect(20, 42, 320, 255);
    // The view's own bounds follow the scaled popup size; show passes this size on when it
    // presents the popup.
    setBounds({0, 0, popup.width(), popup.height()});
    background_->setFrame(popup);
    closeBtn_->setFrame(landscape ? ZelJHScaledRect(125, 260, 150, 35) : ZelJHScaledRect(105, 300, 150, 35));
    titleLabel_->setFrame(landscape ? ZelJHScaledRect(0, 5, 400, 25) : ZelJHScaledRect(0, 5, 360, 25));
    // All three content views share one frame, and binData keeps only one of them visible.
    textView_->setFrame(content);
    webView_->setFrame(content);
    linkTextView_->setFrame(content);
}

void ZelJHInitNoticeView::binData(const Value& reply) {
    const Value& notice = reply["data"]["notice_data"];
    // Texts the server left out show as nothing, not "(null)".
    std::string title = shownText(notice["notice_title"]);
    // The type is compared as its description text against "1", "2" and "3". Any other type leaves
    // all three content views hidden, so only the title shows.
    std::string type = notice["notice_type"].description();
    std::string content = shownText(notice["notice_content"]);
    // The address is not run through shownText: type 2 loads it as a page and type 3 parses it as
    // JSON text.
    std::string url = notice["notice_url"].stringValue();

    titleLabel_->setText(title);
    // Everything is hidden first, so a later binData with another type does not leave the previous
    // view showing.
    textView_->setHidden(true);
    webView_->setHidden(true);
    linkTextView_->setHidden(true);

    if (type == "1") {
        textView_->setHidden(false);
        textView_->setText(content);
    } else if (type == "2") {
        webView_->setHidden(false);
        // Only a web page is loaded: a data:, file: or script address from the reply leaves
        // the page blank.
        startedSecure_ = device::UrlOpener::schemeOf(url) == "https";
        if (device::UrlOpener::isWebAddress(url))
            webView_->loadRequest(net::URLRequest(url));
        else
            foundation::log(foundation::LogLevel::Warning, "ZelJH",
                            "notice: the page address is no web address");
    } else if (type == "3") {
        linkTextView_->setHidden(false);
        // For type 3, notice_url holds JSON text with content, url_content and url. With content
        // "详情请点" and url_content "这里", the shown text is "详情请点这里" and only "这里" is styled as the
        // link.
        Value link = ZelJHFunDataFormat::dictionaryWithJsonString(url);
        std::string c = shownText(link["content"]);
        contentStr_ = shownText(link["url_content"]);
        contentUrl_ = link["url"].stringValue();
        std::string whole = c + contentStr_;
        linkTextView_->setText(whole);
        ui::AttributedString shown(whole);
        ui::TextAttributes font;
        font.font = ui::Font::systemFont(16);
        shown.addAttributes(0, shown.length(), font);
        // The first occurrence of the link text gets the link style. When it is not found, nothing
        // is linked and linkTapped opens nothing.
        if (auto range = shown.rangeOfString(contentStr_)) {
            ui::TextAttributes linkStyle;
            // The attribute carries only kLinkMarker, not the address; linkTapped opens
            // contentUrl_ itself.
            linkStyle.link = kLinkMarker;
            linkStyle.underline = true;
            shown.addAttributes(range->first, range->second, linkStyle);
        }
        linkTextView_->setAttributedText(shown);
        linkTextView_->setTextColor(kLinkTextColor);
        linkTextView_->setLinkColor(kLinkColor);
        linkTextView_->setEditable(false);
        // With scrolling and selection off, taps reach linkTap_ instead of starting a selection.
        linkTextView_->setScrollEnabled(false);
        linkTextView_->setSelectable(false);
        linkTextView_->setTextViewDelegate(weakSelf<ZelJHInitNoticeView>());
        // The recognizer is made once, so repeated binData calls do not stack recognizers and open
        // the link several times per tap.
        if (!linkTap_) {
            auto weak = weakSelf<ZelJHInitNoticeView>();
            linkTap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
                if (auto self = weak.lock()) self->linkTapped(r);
            });
            linkTextView_->addGestureRecognizer(linkTap_);
        }
    }
}

void ZelJHInitNoticeView::show() {
    layoutForOrientation();
    ui::Size size = bounds().size;
    // The cover is kept so that dissmiss can remove it together with the popup.
    cover_ = presentZelJHPopup(sharedSelf(), size);
}

void ZelJHInitNoticeView::dissmiss() { dismissZelJHPopup({cover_, closeBtn_, sharedSelf()}); }

void ZelJHInitNoticeView::linkTapped(ui::GestureRecognizer& recognizer) {
    // Only the Ended state acts, so one tap opens the link once.
    if (recognizer.state() != ui::GestureState::Ended) return;
    // Only a tap on a character that carries the link opens it.
    auto index = linkTextView_->characterIndexAtPoint(recognizer.locationInView(linkTextView_.get()));
    const auto& text = linkTextView_->attributedText();
    if (!index || !text || !text->linkAt(*index)) return;
    auto range = text->rangeOfString(contentStr_);
    // The range is worked out only to be passed along; textViewShouldInteractWithURL does not read
    // it.
    ui::TextRange linkRange = range ? ui::TextRange{range->first, range->second} : ui::TextRange{};
    textViewShouldInteractWithURL(*linkTextView_, contentUrl_, linkRange);
}

bool ZelJHInitNoticeView::textViewShouldInteractWithURL(ui::TextView&, const std::string& url, ui::TextRange) {
    // The result is answered yes whether or not the address was an http(s) one that got opened.
    openZelJHWebLink(url);
    return true;
}

// {"action": "openurl", "data": "<JSON text of {\"link\": ...}>"} as the body's text opens
// the link; anything else does nothing. A page may ask without a tap: of a burst it opens
// the first link, then nothing until two seconds have passed.
void ZelJHInitNoticeView::didReceiveScriptMessage(ui::WebView&, const ui::ScriptMessage& message) {
    if (message.name != kScriptMessageName) return;
    // The message body is parsed as JSON text, and its "data" member is JSON text parsed a second
    // time.
    Value body = ZelJHFunDataFormat::dictionaryWithJsonString(message.body.description());
    if (!body.isDictionary() || !body["data"].isString()) return;
    Value data = ZelJHFunDataFormat::dictionaryWithJsonString(body["data"].asString());
    if (!data.isDictionary()) return;
    if (body["action"].description() != "openurl") return;
    const double now = foundation::now();
    // Example: a link opened at t=10 s. A request at 11.5 s is dropped; one at 12.0 s opens,
    // because 12 − 10 is not less than 2.
    if (lastPageOpen_ && now - *lastPageOpen_ < kPageOpenInterval) {
        foundation::log(foundation::LogLevel::Warning, "ZelJH",
                        "notice: the page's openurl is dropped: it opened a link less than 2 s ago");
        return;
    }
    // The time is kept only when a link really opened, so a refused non-http(s) address does not
    // start the two-second wait.
    if (openZelJHWebLink(data["link"].description())) lastPageOpen_ = now;
}

// A notice page that came over https is not redirected to plain http.
void ZelJHInitNoticeView::decidePolicyForNavigationAction(ui::WebView&, const ui::NavigationAction& action,
                                                          DecisionHandler decisionHandler) {
    // Only a redirect from an https start to plain http is refused. A page that started on http,
    // or a navigation that is not a redirect, is allowed.
    const bool downgrade =
        startedSecure_ && action.isRedirect && device::UrlOpener::schemeOf(action.request.url) == "http";
    decisionHandler(downgrade ? ui::NavigationActionPolicy::Cancel : ui::NavigationActionPolicy::Allow);
}

void ZelJHInitNoticeView::runJavaScriptAlertPanel(ui::WebView&, const std::string&, std::function<void()> done) {
    // The alert is answered at once and no panel is shown, so the page's script is not left
    // waiting.
    if (done) done();
}

void ZelJHInitNoticeView::runJavaScriptConfirmPanel(ui::WebView&, const std::string&, std::function<void(bool)> done) {
    // Every confirm is answered yes, without asking the player.
    if (done) done(true);
}

// A prompt is answered with no text: the page may not wait for an answer that never comes.
void ZelJHInitNoticeView::runJavaScriptTextInputPanel(ui::WebView&, const std::string&, const std::string&,
                                                      std::function<void(std::optional<std::string>)> done) {
    if (done) done(std::nullopt);
}

}  // namespace publisher
