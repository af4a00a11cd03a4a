#pragma once
// One count-reward row of the buy-gift turntable's panel: how the player earns draws
// ("在线%@分钟：抽奖%ld次" after minutes online, "立即获得：抽奖%ld次" at once) and the claim
// button, enabled only while the reward is reached and not yet claimed. A claim asks the
// window, through the turntable cell, to reload menu 15. Each tap claims: the server
// refuses a second claim. The row takes the landscape or portrait layout of the
// orientation it is made in and keeps it.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RequestGuard.h"
#include "sdk/mall/core/ZelEventHandleViewModel.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/models/ResourceHallModels.h"
#include "sdk/publisher/core/ZelJSuperRoleModel.h"

namespace mall {

class ZelBugDescView : public ui::View {
public:
    UI_VIEW_CLASS(ZelBugDescView, ui::View)
    using ui::View::View;

    // Stores the rule and shows its text and button state.
    void setRule(std::shared_ptr<BTRules> rule);
    const std::shared_ptr<BTRules>& rule() const { return rule_; }
    void setUserInfo(std::shared_ptr<publisher::ZelJSuperRoleModel> role) { userInfo_ = std::move(role); }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }

    // Claims the rule's reward.
    void getBtnClick();

    bool isPortraitLayout() const { return portrait_; }
    const std::shared_ptr<ui::Button>& getBtn() const { return getBtn_; }
    const std::shared_ptr<ui::Label>& desc() const { return desc_; }
    const std::shared_ptr<ZelEventHandleViewModel>& handleModel();

private:
    void didInit();
    void drawIt();

    bool portrait_ = false;
    std::shared_ptr<ui::Button> getBtn_;
    std::shared_ptr<ui::Label> desc_;
    std::shared_ptr<ZelEventHandleViewModel> handleModel_;
    ui::RequestGuard claimGuard_;
    std::shared_ptr<BTRules> rule_;
    std::shared_ptr<publisher::ZelJSuperRoleModel> userInfo_;
    ZelPropsEventHandler eventHandlerBlock_;
};

}  // namespace mall
