/*
 * Builds and runs the consent dialog. didInit makes the rounded white card, title, read-only text
 * view and two buttons once. setStrContent turns the text into attributed text with two links.
 * showAlertSureAction stores the caller's four blocks and presents the dialog. Button taps then go
 * through dismissAlertView, and link taps through textViewShouldInteractWithURL, to those blocks;
 * each call checks that its block is set.
 */
#include "sdk/publisher/ui/ZelUserProtocolAlerView.h"

#include "platform/ui/AttributedString.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/ui/ZelJHPopup.h"

namespace publisher {

namespace {
constexpr double kSide = 320;
const ui::Color kTextGrey = ui::Color::rgb255(66, 66, 66);
const ui::Color kLinkBlue = ui::Color::rgb255(32, 145, 227);
}  // namespace

void ZelUserProtocolAlerView::didInit() {
    contentView_ = ui::make<ui::View>();
    contentView_->setBackgroundColor(ui::Color::whiteColor());
    contentView_->layer().setCornerRadius(10);
    contentView_->setClipsToBounds(true);
    addSubview(contentView_);

    titleL_ = ui::make<ui::Label>();
    titleL_->setText("用户协议与隐私政策");
    titleL_->setTextColor(ui::Color::black());
    titleL_->setFont(ui::Font::systemFont(17, ui::FontWeight::Heavy));
    titleL_->setTextAlignment(ui::TextAlignment::Center);
    contentView_->addSubview(titleL_);

    textView_ = ui::make<ui::TextView>();
    textView_->setEditable(false);
    textView_->setScrollEnabled(false);
    textView_->setShowsVerticalScrollIndicator(false);
    textView_->setShowsHorizontalScrollIndicator(false);
    textView_->setTextColor(kTextGrey);
    textView_->setFont(ui::Font::systemFont(15));
    textView_->setLinkColor(kLinkBlue);
    textView_->setTextViewDelegate(weakSelf<ZelUserProtocolAlerView>());
    contentView_->addSubview(textView_);

    // Both buttons share this handler. It holds the dialog weakly so the buttons it owns do not
    // keep it alive, and dismissAlertView tells the buttons apart by the sender.
    auto weak = weakSelf<ZelUserProtocolAlerView>();
    auto onTap = [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->dismissAlertView(sender);
    };

    diagreeBtn_ = ui::make<ui::Button>();
    diagreeBtn_->setTitle("不同意");
    diagreeBtn_->titleLabel()->setFont(ui::Font::systemFont(18));
    diagreeBtn_->setTitleColor(ui::Color::rgb255(110, 110, 110));
    diagreeBtn_->layer().setCornerRadius(18);
    diagreeBtn_->layer().setBorderWidth(1);
    diagreeBtn_->layer().setBorderColor(ui::Color::rgb255(128, 128, 128));
    diagreeBtn_->addTarget(onTap, ui::ControlEventTouchUpInside);
    contentView_->addSubview(diagreeBtn_);

    agreeBtn_ = ui::make<ui::Button>();
    agreeBtn_->setTitle("同意");
    agreeBtn_->titleLabel()->setFont(ui::Font::systemFont(18));
    agreeBtn_->setTitleColor(ui::Color::whiteColor());
    agreeBtn_->setBackgroundColor(ui::Color::rgb255(56, 57, 61));
    agreeBtn_->layer().setCornerRadius(18);
    agreeBtn_->addTarget(onTap, ui::ControlEventTouchUpInside);
    contentView_->addSubview(agreeBtn_);

    layoutForDesign();
}

// The design frames, scaled for the orientation at hand; the numbers are the same in
// both orientations.
void ZelUserProtocolAlerView::layoutForDesign() {
    // The card is a kSide by kSide square and every child frame lies inside it. For example, the
    // buttons' bottom edge is at 276 + 35 = 311 of 320 design points.
    contentView_->setFrame(ZelJHScaledRect(0, 0, kSide, kSide));
    titleL_->setFrame(ZelJHScaledRect(0, 0, 320, 50));
    textView_->setFrame(ZelJHScaledRect(10, 50, 300, 220));
    diagreeBtn_->setFrame(ZelJHScaledRect(40, 276, 95, 35));
    agreeBtn_->setFrame(ZelJHScaledRect(185, 276, 95, 35));
}

void ZelUserProtocolAlerView::setStrContent(const std::string& text) {
    strContent_ = text;
    ui::ParagraphStyle paragraph;
    paragraph.lineSpacing = 5;
    ui::TextAttributes grey;
    grey.foregroundColor = kTextGrey;
    ui::AttributedString shown(text, grey);
    // Each name is a link at its first occurrence only.
    auto link = [&](const char* name, const char* url) {
        // A name that does not appear in the text adds no link. The range supplies the start and
        // length for addAttributes.
        if (auto range = shown.rangeOfString(name)) {
            ui::TextAttributes a;
            a.link = url;
            shown.addAttributes(range->first, range->second, a);
        }
    };
    link(kPrivacyName, "privacy://");
    link(kAgreementName, "delegate://");
    // Font and line spacing are applied to the whole string after the links are set, so the linked
    // names share the body's 15-point font.
    ui::TextAttributes whole;
    whole.paragraphStyle = paragraph;
    whole.font = ui::Font::systemFont(15);
    shown.addAttributes(0, shown.length(), whole);
    textView_->setAttributedText(shown);
}

void ZelUserProtocolAlerView::showAlertSureAction(ActionBlock agree, ActionBlock disagree, ActionBlock privacy,
                                                  ActionBlock agreement) {
    agreeActionBlock_ = std::move(agree);
    disagreeActionBlock_ = std::move(disagree);
    privateActionBlock_ = std::move(privacy);
    delegateDisagreeActionBlock_ = std::move(agreement);
    // The layout is redone before presenting, and the popup gets the same scaled side as the card.
    layoutForDesign();
    cover_ = presentZelJHPopup(sharedSelf(), {ZelJHScale(kSide), ZelJHScale(kSide)});
}

void ZelUserProtocolAlerView::dismissAlertView(ui::Control& sender) {
    // Any sender other than the agree button counts as disagree. The dialog stays up, and the
    // disagree block can run again on every such tap.
    if (&sender != agreeBtn_.get()) {
        if (disagreeActionBlock_) disagreeActionBlock_();
        return;
    }
    if (agreed_) return;  // the fade is running: one agreement only
    agreed_ = true;
    // The strong capture keeps the dialog alive through the fade, even after it leaves the window,
    // so the completion block can still run the agree block.
    auto self = sharedSelf<ZelUserProtocolAlerView>();
    ui::View::animate(
        0.5, [self] { self->setAlpha(0); },
        [self](bool) {
            // The cover and the dialog both leave the window before the agree block runs.
            if (self->cover_) self->cover_->removeFromSuperview();
            self->removeFromSuperview();
            if (self->agreeActionBlock_) self->agreeActionBlock_();
        });
}

bool ZelUserProtocolAlerView::textViewShouldInteractWithURL(ui::TextView&, const std::string& url, ui::TextRange) {
    std::string scheme = url.substr(0, url.find(':'));
    if (scheme == "privacy") {
        if (privateActionBlock_) privateActionBlock_();
    } else if (scheme == "delegate") {
        if (delegateDisagreeActionBlock_) delegateDisagreeActionBlock_();
    }
    return true;
}

}  // namespace publisher
