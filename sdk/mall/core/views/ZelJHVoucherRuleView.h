#pragma once
// The rule popup: a feature's rules text, scrolling under a title image. Both its buttons
// only close it.
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"
#include "sdk/mall/core/views/ZelCenteredPopup.h"

namespace mall {

class ZelJHVoucherRuleView : public ZelCenteredPopup {
public:
    UI_VIEW_CLASS(ZelJHVoucherRuleView, ZelCenteredPopup)
    using ZelCenteredPopup::ZelCenteredPopup;

    static std::shared_ptr<ZelJHVoucherRuleView> create();

    // The rules text; set it before `show`.
    void setContentString(const std::string& text);

    const std::shared_ptr<ui::ImageView>& backBg();
    const std::shared_ptr<ui::ImageView>& titleBg();
    const std::shared_ptr<ui::TextView>& content();
    const std::shared_ptr<ui::Button>& sureBtn();

protected:
    ui::Color coverColor() const override { return ui::Color::black().withAlpha(0.3); }

private:
    std::shared_ptr<ui::ImageView> backBg_;
    std::shared_ptr<ui::ImageView> titleBg_;
    std::shared_ptr<ui::TextView> content_;
    std::shared_ptr<ui::Button> sureBtn_;
};

}  // namespace mall
