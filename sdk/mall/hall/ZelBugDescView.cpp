#include "sdk/mall/hall/ZelBugDescView.h"

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

namespace {

constexpr const char* kNormalImage = "ZelFUNSDK.bundle/mall/btn_buggift_normal";
constexpr const char* kDisabledImage = "ZelFUNSDK.bundle/mall/btn_buggift_disable";

}  // namespace

void ZelBugDescView::didInit() {
    portrait_ = !publisher::ZelJHIsLandscape();
    drawIt();
}

void ZelBugDescView::drawIt() {
    auto s = portrait_ ? &publisher::ZelJHPortraitScale : &publisher::ZelJHLandscapeScale;
    desc_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", s(9)), ui::Color::rgb255(164, 70, 56),
                      ui::TextAlignment::Left);
    desc_->setFrame({s(8), 0, s(portrait_ ? 142 : 122), s(25)});
    addSubview(desc_);

    getBtn_ = ui::make<ui::Button>();
    getBtn_->setTitle("领取");
    getBtn_->setTitleColor(ui::Color::rgb255(143, 62, 13));
    getBtn_->setBackgroundImage(ui::Image::named(kNormalImage));
    getBtn_->titleLabel()->setFont(ui::Font::named("FZZhengHeiS-B-GB", s(9)));
    getBtn_->setFrame({s(portrait_ ? 150 : 130), s(3), s(45), s(18)});
    getBtn_->addTarget(
        [weak = weakSelf<ZelBugDescView>()](ui::Control&) {
            if (auto self = weak.lock()) self->getBtnClick();
        },
        ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside);
    addSubview(getBtn_);
}

const std::shared_ptr<ZelEventHandleViewModel>& ZelBugDescView::handleModel() {
    if (!handleModel_) handleModel_ = std::make_shared<ZelEventHandleViewModel>();
    return handleModel_;
}

void ZelBugDescView::setRule(std::shared_ptr<BTRules> rule) {
    rule_ = std::move(rule);
    if (!rule_) return;
    std::string draws = std::to_string(rule_->get_nums);
    // An online_times that is present, even empty, names the minutes online.
    desc_->setText(rule_->online_times ? "在线" + *rule_->online_times + "分钟：抽奖" + draws + "次"
                                       : "立即获得：抽奖" + draws + "次");

    bool reached = rule_->is_open == 1;
    bool claimed = reached && rule_->is_get == 1;
    bool claimable = reached && !claimed;
    getBtn_->setEnabled(claimable);
    getBtn_->setTitle(claimed ? "已领取" : "领取");
    getBtn_->setTitleColor(claimable ? ui::Color::rgb255(143, 62, 13) : ui::Color::rgb255(89, 89, 89));
    getBtn_->setBackgroundImage(ui::Image::named(claimable ? kNormalImage : kDisabledImage));
}

void ZelBugDescView::getBtnClick() {
    if (!rule_) return;
    // One claim at a time: the button stays off until the answer.
    const auto ticket = claimGuard_.begin({getBtn_});
    if (!ticket) return;
    auto answered = claimGuard_.ending(ticket);
    handleModel()->getpropBugsnumWithIDInfoModelSuccessBlockFailureBlock(
        rule_->ID.value_or(""), userInfo_,
        // The reload is asked for even when the row has gone meanwhile (scrolled out of the
        // panel, which builds only the rows in view): the claim was made.
        [weak = weakSelf<ZelBugDescView>(), answered, reload = eventHandlerBlock_](const foundation::Value&) {
            answered();
            // Claimed: no second claim before the reload shows it so.
            if (auto self = weak.lock()) self->getBtn_->setEnabled(false);
            if (reload) reload(ZelPropsEventReload, {foundation::Value("15"), {}, nullptr});
        },
        [answered](const foundation::Value&) { answered(); });
}

}  // namespace mall
