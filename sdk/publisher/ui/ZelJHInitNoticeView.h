#pragma once
// The start-up notice: after a successful /init whose reply carries a notice with a
// title, a popup over a cover shows the title and, by the notice's type, a plain text
// ("1"), a web page ("2") or a text ending in one link ("3"). It closes only through its
// close button. Links and the page's "openurl" messages open http(s) URLs only, in the
// system browser. The page is loaded only from an http(s) address (and an https one is not
// redirected to plain http); only the page's own top document reaches its "openurl" (the
// web view's rule for script messages). The page opens at most one link in any two
// seconds: the others of a burst are dropped and logged.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"

namespace publisher {

class ZelJHInitNoticeView : public ui::View,
                            public ui::TextViewDelegate,
                            public ui::WebNavigationDelegate,
                            public ui::WebUIDelegate,
                            public ui::ScriptMessageHandler {
public:
    UI_VIEW_CLASS(ZelJHInitNoticeView, ui::View)
    using ui::View::View;

    static constexpr const char* kScriptMessageName = "eventComplete";
    static constexpr const char* kLinkMarker = "wenzilianjie://";
    // Seconds after a link the page opened in which its next "openurl" opens nothing.
    static constexpr double kPageOpenInterval = 2;

    // Fills the notice from the whole /init reply (its data.notice_data).
    void binData(const foundation::Value& reply);
    // Adds the cover and the popup, in the frame of the orientation, to the key window.
    void show();
    // Removes the cover, the close button and the popup on the next turn of the main queue.
    void dissmiss();

    // The tap recognizer of the link text: a tap on a character of the link opens
    // contentUrl; a tap elsewhere does nothing.
    void linkTapped(ui::GestureRecognizer& recognizer);

    const std::string& contentStr() const { return contentStr_; }
    const std::string& contentUrl() const { return contentUrl_; }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::TextView> textView() const { return textView_; }
    std::shared_ptr<ui::WebView> webView() const { return webView_; }
    std::shared_ptr<ui::TextView> linkTextView() const { return linkTextView_; }
    std::shared_ptr<ui::Button> closeButton() const { return closeBtn_; }
    std::shared_ptr<ui::Button> cover() const { return cover_; }

    // ---- the link text's delegate: opens the URL (http(s) only) and answers yes
    bool textViewShouldInteractWithURL(ui::TextView& tv, const std::string& url, ui::TextRange range) override;
    // ---- the page
    void decidePolicyForNavigationAction(ui::WebView& webView, const ui::NavigationAction& action,
                                         DecisionHandler decisionHandler) override;
    void didReceiveScriptMessage(ui::WebView& webView, const ui::ScriptMessage& message) override;
    void runJavaScriptAlertPanel(ui::WebView& webView, const std::string& message, std::function<void()> done) override;
    void runJavaScriptConfirmPanel(ui::WebView& webView, const std::string& message,
                                   std::function<void(bool)> done) override;
    void runJavaScriptTextInputPanel(ui::WebView& webView, const std::string& prompt, const std::string& defaultText,
                                     std::function<void(std::optional<std::string>)> done) override;

private:
    void didInit();
    void layoutForOrientation();

    std::string contentStr_, contentUrl_;
    std::shared_ptr<ui::Button> cover_;
    std::shared_ptr<ui::ImageView> background_;
    std::shared_ptr<ui::Button> closeBtn_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::TextView> linkTextView_;
    std::shared_ptr<ui::TapGestureRecognizer> linkTap_;
    // The web page's address is an https one.
    bool startedSecure_ = false;
    // When the page last opened a link (clock seconds).
    std::optional<double> lastPageOpen_;
};

// Opens the URL in the system browser when it is an http(s) URL; false otherwise.
bool openZelJHWebLink(const std::string& url);

}  // namespace publisher
