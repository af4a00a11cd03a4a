#pragma once
// The lucky card's token popup: four buttons that buy one or ten platinum or supreme
// tokens. A buy button only reports its code to the opener (0 platinum "买1个",
// 1 platinum "买10个", 2 supreme "买1个", 3 supreme "买10个"), which orders; the popup stays
// open. The opener also hands in the online-time token rules, the role and its request
// object, and a block to run after a claim of online-time tokens.
//
// This popup lists no rule rows yet and claims nothing: it keeps the rules for them.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ImageView.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/views/ZelCenteredPopup.h"

namespace mall {

class ZelJHBuyLuckFlopView : public ZelCenteredPopup {
public:
    UI_VIEW_CLASS(ZelJHBuyLuckFlopView, ZelCenteredPopup)
    using ZelCenteredPopup::ZelCenteredPopup;
    using Role = std::shared_ptr<publisher::ZelJSuperRoleModel>;
    using Rules = std::vector<std::shared_ptr<LFTime_rules>>;

    const std::function<void(long code)>& buyBlock() const { return buyBlock_; }
    void setBuyBlock(std::function<void(long code)> block) { buyBlock_ = std::move(block); }
    const std::function<void()>& getBlock() const { return getBlock_; }
    void setGetBlock(std::function<void()> block) { getBlock_ = std::move(block); }
    const Rules& ruleArray() const { return ruleArray_; }
    void setRuleArray(Rules rules) { ruleArray_ = std::move(rules); }
    const Role& userInfo() const { return userInfo_; }
    void setUserInfo(Role role) { userInfo_ = std::move(role); }
    const std::shared_ptr<ZelJHPropsGiftsViewModel>& viewModel() const { return viewModel_; }
    void setViewModel(std::shared_ptr<ZelJHPropsGiftsViewModel> model) { viewModel_ = std::move(model); }

    // A buy button's tap: reports its code.
    void buyButtonClick(long code);

    const std::shared_ptr<ui::ImageView>& backBg() const { return backBg_; }
    // The buy buttons by code.
    const std::shared_ptr<ui::Button>& buyButton(long code) const { return buyButtons_.at(code); }

protected:
    ui::Color coverColor() const override { return ui::Color::black().withAlpha(0.3); }

private:
    void didInit();

    std::function<void(long)> buyBlock_;
    std::function<void()> getBlock_;
    Rules ruleArray_;
    Role userInfo_;
    std::shared_ptr<ZelJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<ui::ImageView> backBg_;
    std::vector<std::shared_ptr<ui::Button>> buyButtons_;
};

}  // namespace mall
