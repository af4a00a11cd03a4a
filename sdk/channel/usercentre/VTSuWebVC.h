#pragma once
// The user centre's web page: one page under a navigation bar. It is the root of the task
// and customer-service tabs, and the page other screens push to show an article, an
// activity, a message or a help page (scene "VTSuWebVC" of the storyboard "VTSuTabBarVC").
//
// Only web addresses load. A link to the box app ("vorta://rw" anywhere in the address) is
// not loaded: the box page opens in the browser instead.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "sdk/channel/login/SuWebPage.h"

namespace channel {

class VTSuWebVC : public ui::ViewController, public SuWebPage, public ui::WebNavigationDelegate {
public:
    UI_CONTROLLER_CLASS(VTSuWebVC, ui::ViewController)

    static constexpr const char* kBoxLinkMarker = "vorta://rw";

    ~VTSuWebVC() override;

    const std::string& name() const { return name_; }
    void setName(const std::string& name) override { name_ = name; }
    const std::string& url() const { return url_; }
    void setUrl(const std::string& url) override { url_ = url; }
    // Pushed on a stack (back pops) rather than the root of a tab (back closes the centre).
    bool isShowSuperVc() const { return isShowSuperVc_; }
    void setIsShowSuperVc(bool pushed) override { isShowSuperVc_ = pushed; }
    // Adds the open-in-browser button on the right of the bar.
    bool isShowMore() const { return isShowMore_; }
    void setIsShowMore(bool shown) { isShowMore_ = shown; }

    // Made on first use: the page over the whole view, and the bar's two 25 x 25 buttons.
    std::shared_ptr<ui::WebView> webView();
    std::shared_ptr<ui::Button> backBtn();
    std::shared_ptr<ui::Button> moreBtn();

    void viewDidLoad() override;
    // The page covers the view.
    void viewDidLayoutSubviews() override;

    // One page back; without history, pops a pushed page or closes the user centre (the
    // floating button then shows again unless the player hid it).
    void goBack();
    // Opens the page's address in the browser.
    void goToSafari();

    // ---- navigation delegate
    void decidePolicyForNavigationAction(ui::WebView& webView, const ui::NavigationAction& action,
                                         DecisionHandler decisionHandler) override;
    void didStartProvisionalNavigation(ui::WebView&) override;
    void didFailProvisionalNavigation(ui::WebView&, const ui::WebError&) override;
    void didFailNavigation(ui::WebView&, const ui::WebError&) override;

private:
    std::string name_, url_;
    bool isShowSuperVc_ = false;
    bool isShowMore_ = false;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::Button> backBtn_, moreBtn_;
};

}  // namespace channel
