#pragma once
// The level-reached limit-buy popup, a boot popup of the mall's scheduler: when the role
// reaches a level for which the limited purchase (menu 7) has a gift, it shows that
// gift's prop items in a strip, a button "前往" that leads to the limited purchase, and a
// close button, over a dimmed, blurred cover on the mall's host window.
//
// The skin follows the status bar each time something is laid out (landscape 550 x 248,
// portrait 375 x 300 design units). The strip places the first item at its right end
// and the others leftwards, 60 units apart; a list longer than the strip is laid out
// from its left edge instead, wide enough for every item, and scrolled to its right end
// where the first item stands. Only the items in view are built (ZelItemStrip), so a
// list of any length costs the same.
//
// Either button takes every "7" out of the popup queue "kPopViewMenu" (an absent or
// empty queue is left unwritten) and then, on the next turn of the main queue, removes
// the popup and runs its block: `popBlock` for "前往", `closeBlock` for close; it ends
// once, whichever comes first. A logout, and a removal with its window, end it as the
// close button does, so the scheduler always hears that it is gone. The cover swallows
// every other touch.
//
// Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "sdk/mall/core/ZelPropsWindows.h"
#include "sdk/mall/core/views/ZelItemStrip.h"
#include "sdk/mall/core/ZelLogoutWatch.h"

namespace mall {

class ZelJHLimitBuyPopView : public ui::View, public ZelJHLimitBuyPopup {
public:
    UI_VIEW_CLASS(ZelJHLimitBuyPopView, ui::View)
    using ui::View::View;

    const std::shared_ptr<ui::Button>& coverView() const { return coverView_; }
    const std::shared_ptr<ui::Button>& closeBtn();
    const std::shared_ptr<ui::Button>& toLimitBuyView();
    const std::shared_ptr<ui::ImageView>& backBg();
    const std::shared_ptr<ui::ImageView>& titleBg();
    const std::shared_ptr<ui::ImageView>& contentBg();
    const std::shared_ptr<ZelItemStrip>& scrollView();

    // ZelJHLimitBuyPopup
    void binData(const std::vector<std::shared_ptr<ZelJHTLFitems>>& items) override;
    void setPopBlock(std::function<void()> block) override { popBlock_ = std::move(block); }
    void setCloseBlock(std::function<void()> block) override { closeBlock_ = std::move(block); }
    // Puts the cover and the popup, centred, on the mall's host window (the key window when
    // there is none; nothing without either). A logout closes it as its close button does.
    void show() override;
    // Taken off the screen with its window, it ends as its close button ends it.
    void willMoveToWindow(ui::Window* newWindow) override;

    // "前往" and the close button.
    void toLimitBuyViewClick();
    void dissmiss();

private:
    void didInit();
    void drawIt();
    // Takes "7" off the queue, then leaves on the next main turn and runs the block.
    void leave(std::function<void()> block);

    std::shared_ptr<ui::Button> coverView_;
    std::shared_ptr<ui::Button> closeBtn_;
    std::shared_ptr<ui::Button> toLimitBuyView_;
    std::shared_ptr<ui::ImageView> backBg_, titleBg_, contentBg_;
    std::shared_ptr<ZelItemStrip> scrollView_;
    std::function<void()> popBlock_, closeBlock_;
    bool leaving_ = false;
    bool shown_ = false;
    ZelLogoutWatch logoutWatch_;
};

}  // namespace mall
