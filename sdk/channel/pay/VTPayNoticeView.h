#pragma once
// The result notice that ends an Alipay, WeChat or free payment: the payment's status and
// two buttons, back to the game and apply (for the rebate). It only reports: each button
// hands the notice's error (or none) and status text to its block.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "sdk/channel/pay/PayError.h"

namespace channel {

class VTPayNoticeView : public ui::View {
public:
    UI_VIEW_CLASS(VTPayNoticeView, ui::View)
    using ui::View::View;

    using Block = std::function<void(const std::optional<PayError>& error, const std::string& status)>;

    // The nib "VTPayNoticeView".
    static std::shared_ptr<VTPayNoticeView> fromNib();

    void awakeFromNib() override;

    const std::optional<PayError>& payError() const { return payError_; }
    void setPayError(std::optional<PayError> e) { payError_ = std::move(e); }
    const std::string& payStatus() const { return payStatus_; }
    void setPayStatus(std::string s) { payStatus_ = std::move(s); }
    std::shared_ptr<ui::Label> statusL() const { return statusL_.lock(); }
    void setGoToGameBlock(Block b) { goToGameBlock_ = std::move(b); }
    void setGoToApplyBlock(Block b) { goToApplyBlock_ = std::move(b); }

    // Back to the game: the notice leaves its superview, then its block runs.
    void doCancel();
    // Apply: the block runs with the notice still in place.
    void doGo();

private:
    std::optional<PayError> payError_;
    std::string payStatus_;
    std::weak_ptr<ui::Label> statusL_;
    Block goToGameBlock_, goToApplyBlock_;
};

}  // namespace channel
