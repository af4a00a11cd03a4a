#pragma once
// The prop tip: a small speech bubble with a title line and a description that a feature
// shows next to the item the player touched, and that goes away after 3 seconds. It
// describes a prop item ("name * amount", or the name alone for the buy-gift turntable's
// type 15) or a coin-shop sign-in milestone. Its point shows which item it tells of: under
// the bubble at the item's middle when the tip stands above the item (wherever the screen's
// edge moved the bubble), at the edge toward the item, level with its middle, when it stands
// beside it. Lengths are design units scaled by the orientation of the moment.
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/models/Items.h"
#include "sdk/mall/core/models/WelfareModels.h"

namespace mall {

class ZelFloatTipView : public ui::View {
public:
    UI_VIEW_CLASS(ZelFloatTipView, ui::View)
    using ui::View::View;

    // Where a feature puts the tip: beside the touched item (to its right, kept above the
    // canvas's bottom; to its left when it would run past the host's right edge), or above
    // it on the portrait canvas, kept inside it and moved up and left by the feature's
    // offset.
    enum class Placement { Beside, Above };

    static std::shared_ptr<ZelFloatTipView> create();

    // The showing feature's kind, set before the model; 15 leaves the amount out.
    long type() const { return type_; }
    void setType(long type) { type_ = type; }
    // Fill the texts and size the tip: its frame becomes (0, 0, 157, height) scaled.
    void setModel(std::shared_ptr<Items> item);
    void setCoinmodel(std::shared_ptr<ZelJHShopCoinModel> coin);
    const std::shared_ptr<Items>& model() const { return model_; }
    const std::shared_ptr<ZelJHShopCoinModel>& coinmodel() const { return coinmodel_; }

    // Shows the tip in the host for the touched view: the host's earlier tips go at once,
    // this one is placed by the rule (`offset` in design units, for Above) and removed
    // 3 s later. Without a host nothing is shown.
    void showInHost(const std::shared_ptr<ui::View>& host, const ui::View& touched, Placement placement,
                    double offset = 0);
    // The open portrait mall window of the type ("1" gift centre, "2" resource hall, "3"
    // super discount) that hosts the portrait tips, the last one found; null when none is
    // open.
    static std::shared_ptr<ui::View> portraitHost(const std::string& windowType);

    const std::shared_ptr<ui::ImageView>& floatBg();
    const std::shared_ptr<ui::Label>& titleLabel();
    const std::shared_ptr<ui::Label>& descLabel();
    // The bubble's point; hidden until the tip is shown.
    const std::shared_ptr<ui::ImageView>& pointer();

private:
    void layoutTexts(const std::string& title, const std::string& desc);
    // The bubble's edge its point stands on.
    enum class PointerSide { Bottom, Left, Right };
    // Turns and places the point on the side toward the item's middle (in the tip's own
    // coordinates).
    void placePointer(PointerSide side, ui::Point item);

    std::shared_ptr<ui::ImageView> floatBg_, pointer_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> descLabel_;
    long type_ = 0;
    std::shared_ptr<Items> model_;
    std::shared_ptr<ZelJHShopCoinModel> coinmodel_;
};

}  // namespace mall
