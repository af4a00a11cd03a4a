#pragma once
// The small views of the infinite-recharge offer (menu 20): the confirm popup asked
// before a round starts, the success popup with the amount a round yields, and the tier
// button that shows one amount of the offer.
//
// Both popups lie centred on the key window over a dimming cover that swallows touches;
// they end on a later turn of the main queue, after the touch that closed them, and each
// closing runs exactly one of the caller's blocks once.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/views/ZelCenteredPopup.h"

namespace mall {

// Asks before a round: its close button runs the close block, "确 定" the sure block.
class ZelJHPopTipsView : public ZelCenteredPopup {
public:
    UI_VIEW_CLASS(ZelJHPopTipsView, ZelCenteredPopup)
    using ZelCenteredPopup::ZelCenteredPopup;

    static std::shared_ptr<ZelJHPopTipsView> create();

    void setContentString(const std::string& text);
    void setSureBlock(std::function<void()> block) { sureBlock_ = std::move(block); }

    // The close button: the close block, then the popup goes.
    void dissmiss() override;
    // "确 定": the sure block, then the popup goes.
    void sureBtnClick();

    const std::shared_ptr<ui::ImageView>& backBg() const { return backBg_; }
    const std::shared_ptr<ui::Label>& content() const { return content_; }
    const std::shared_ptr<ui::Button>& sureBtn() const { return sureBtn_; }

protected:
    ui::Color coverColor() const override { return ui::Color::black().withAlpha(0.3); }
    ui::Size designSize() const override { return {280, 180}; }

private:
    // Runs the block and removes the popup on the next turn; later taps do nothing.
    void closeWith(std::function<void()> block);

    std::shared_ptr<ui::ImageView> backBg_;
    std::shared_ptr<ui::Label> content_;
    std::shared_ptr<ui::Button> sureBtn_;
    std::function<void()> sureBlock_;
    bool closing_ = false;
};

// Shows "￥amount"; its close and sure buttons both run the close block and end it.
class ZelJHInfiniteSuccessView : public ZelCenteredPopup {
public:
    UI_VIEW_CLASS(ZelJHInfiniteSuccessView, ZelCenteredPopup)
    using ZelCenteredPopup::ZelCenteredPopup;

    static std::shared_ptr<ZelJHInfiniteSuccessView> create();

    // The amount, as text.
    void bindModel(const std::string& amount);
    void dissmiss() override;

    const std::shared_ptr<ui::ImageView>& backBg() const { return backBg_; }
    const std::shared_ptr<ui::Button>& sureBtn() const { return sureBtn_; }
    const std::shared_ptr<ui::Label>& moneyLabel() const { return moneyLabel_; }

protected:
    ui::Color coverColor() const override { return ui::Color::black().withAlpha(0.3); }
    ui::Size designSize() const override { return {300, 280}; }

private:
    std::shared_ptr<ui::ImageView> backBg_;
    std::shared_ptr<ui::Button> sureBtn_;
    std::shared_ptr<ui::Label> moneyLabel_;
    bool closing_ = false;
};

// One tier of the offer (104 x 115 design units) with its amount near the bottom.
class ZelJHInfiniteBtn : public ui::Button {
public:
    UI_VIEW_CLASS(ZelJHInfiniteBtn, ui::Button)
    using ui::Button::Button;

    static std::shared_ptr<ZelJHInfiniteBtn> create();

    const std::shared_ptr<ui::Label>& name() const { return name_; }

private:
    std::shared_ptr<ui::Label> name_;
};

}  // namespace mall
