#pragma once
// The optional-gift chooser of a time-limited package: a small panel over a dimmed
// screen with the optional props still free, three to a line. A tap on a prop closes the
// chooser and hands the prop to `chooseBlock`; the close button closes it without a
// choice; the cover takes touches without closing anything. Showing a prop marks it
// chosen (`state` 2) in the list it came from. The chooser keeps no choice itself: the
// package's `temporaryDic` does (see the choice helpers below). Lengths follow the skin
// of the moment. A logout closes it, without a choice, with the mall's windows.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "sdk/mall/core/views/ZelItemStrip.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/welfare/ZelJHFixButton.h"
#include "sdk/mall/core/ZelLogoutWatch.h"

namespace mall {

class ZelJHOptionalGiftView : public ui::View {
public:
    UI_VIEW_CLASS(ZelJHOptionalGiftView, ui::View)
    using ui::View::View;
    using Gifts = std::vector<std::shared_ptr<Optional_Gift>>;
    using ChooseBlock = std::function<void(const std::shared_ptr<Optional_Gift>& prop)>;

    static constexpr const char* kNoneLeft = "暂无多余的自选道具可选";

    // Shows the props (each marked chosen) in the grid, scrolled to its first line.
    void setGiftArray(Gifts gifts);
    const Gifts& giftArray() const { return giftArray_; }
    const ChooseBlock& chooseBlock() const { return chooseBlock_; }
    void setChooseBlock(ChooseBlock block) { chooseBlock_ = std::move(block); }

    // Lays the cover, the chooser and its close button over the key window.
    void show();
    // A prop's tap: closes and hands the prop back.
    void ClickFixView(const ZelJHFixButton& button);
    // Closes without a choice.
    void dissmiss();

    const std::shared_ptr<ui::ImageView>& giftView() const { return giftView_; }
    // The props, three to a line, built where the grid shows them.
    const std::shared_ptr<ZelItemStrip>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::Button>& closeBtn() const { return closeBtn_; }
    const std::shared_ptr<ui::Button>& coverView() const { return coverView_; }

    // ---- the package's choices, as its row keeps them

    // Whether every optional prop of a choosing package is chosen already: then a tap on
    // the row's props opens nothing (the row shows kNoneLeft).
    static bool allChosen(const TLList& package);
    // The optional props that no slot holds (compared by `mid`), in the package's order.
    static Gifts freeGifts(const TLList& package);
    // Records the prop for the slot tagged `tag` (replacing the slot's earlier prop) and
    // marks it chosen.
    static void recordChoice(TLList& package, long tag, const std::shared_ptr<Optional_Gift>& prop);

private:
    void didInit();
    void removeAll();
    // The panel and its grid at the sizes of the skin of the moment.
    void placeForSkin();

    Gifts giftArray_;
    ChooseBlock chooseBlock_;
    std::shared_ptr<ui::ImageView> giftView_;
    std::shared_ptr<ZelItemStrip> scrollView_;
    std::shared_ptr<ui::Button> closeBtn_, coverView_;
    ZelLogoutWatch logoutWatch_;
};

}  // namespace mall
