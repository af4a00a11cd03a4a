#pragma once
// The consent dialog before the first login: the title "用户协议与隐私政策", a text in
// which "《用户隐私政策》" and "《用户服务协议》" are links, and the buttons "不同意" and
// "同意". It only reports the four answers (agree, disagree, the privacy link, the
// user-agreement link) to the blocks its caller gives; a link leaves it open, agreeing
// fades it out and removes it before the agree block runs.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace publisher {

class ZelUserProtocolAlerView : public ui::View, public ui::TextViewDelegate {
public:
    UI_VIEW_CLASS(ZelUserProtocolAlerView, ui::View)
    using ui::View::View;
    using ActionBlock = std::function<void()>;

    static constexpr const char* kPrivacyName = "《用户隐私政策》";
    static constexpr const char* kAgreementName = "《用户服务协议》";

    const std::string& strContent() const { return strContent_; }
    // Shows the text with the two names as links ("privacy://", "delegate://").
    void setStrContent(const std::string& text);

    // Adds the cover and the dialog to the key window and keeps the four blocks.
    void showAlertSureAction(ActionBlock agree, ActionBlock disagree, ActionBlock privacy, ActionBlock agreement);
    // The buttons: agree fades the dialog out (0.5 s), removes it with its cover, then
    // runs the agree block; disagree runs its block at once and leaves the dialog up.
    void dismissAlertView(ui::Control& sender);

    // The link of the text view: "privacy" and "delegate" schemes run their blocks.
    bool textViewShouldInteractWithURL(ui::TextView& tv, const std::string& url, ui::TextRange range) override;

    std::shared_ptr<ui::Label> titleL() const { return titleL_; }
    std::shared_ptr<ui::TextView> textView() const { return textView_; }
    std::shared_ptr<ui::Button> agreeBtn() const { return agreeBtn_; }
    std::shared_ptr<ui::Button> diagreeBtn() const { return diagreeBtn_; }
    std::shared_ptr<ui::Button> cover() const { return cover_; }

private:
    void didInit();
    void layoutForDesign();

    std::string strContent_;
    ActionBlock agreeActionBlock_, disagreeActionBlock_, privateActionBlock_, delegateDisagreeActionBlock_;
    std::shared_ptr<ui::Button> cover_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::Label> titleL_;
    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::Button> agreeBtn_, diagreeBtn_;
    bool agreed_ = false;
};

}  // namespace publisher
