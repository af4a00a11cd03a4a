/*
 * Builds the reward item cell, lays it out for either skin and drives the reward grid. setupChilds
 * builds the view tree: the frame holds the name and the description, and the icon background
 * holds the picture and the amount. place then sets every frame and font from one ChildLayout,
 * scaling its design units with that layout's scale function. The landscape table is applied at
 * creation and the portrait table on binType(1). The grid binds a reward and then applies its own
 * item type on every dequeue, so a reused cell always takes the grid's layout.
 */
#include "sdk/mall/gifts/ZelPrivilegeChildCell.h"

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

// The lengths of one layout, in design units of its skin.
struct ChildLayout {
    // The scale function of the skin; every length and font size in the layout goes through it.
    double (*scale)(double);
    double width, height;
    double nameHeight;
    ui::Rect iconBg, icon, num;
    double contentX, contentWidth, contentBottom;
    double nameFont, numFont;
};

// The description starts under the icon background at 35 + 50 = 85 and is 140 - 85 - 7 = 48 units
// high.
const ChildLayout kLandscape{
    .scale = &ZelJHLandscapeScale,
    .width = 112,
    .height = 140,
    .nameHeight = 20,
    .iconBg = {32, 35, 50, 50},
    .icon = {7, 7, 35, 35},
    .num = {0, 36, 43, 10},
    .contentX = 8,
    .contentWidth = 105,
    .contentBottom = 7,
    .nameFont = 12,
    .numFont = 9,
};
// The description starts at 41 + 60 = 101 and is 154 - 101 - 8 = 45 units high.
const ChildLayout kPortrait{
    .scale = &ZelJHPortraitScale,
    .width = 130,
    .height = 154,
    .nameHeight = 25,
    .iconBg = {32, 41, 60, 60},
    .icon = {7, 7, 45, 45},
    .num = {0, 45, 53, 10},
    .contentX = 6,
    .contentWidth = 122,
    .contentBottom = 8,
    .nameFont = 14,
    .numFont = 10,
};

using publisher::ZelJHRectByScale;

void place(ZelPrivilegeChildCell& cell, const ChildLayout& l) {
    auto s = l.scale;
    cell.backImg()->setFrame({0, 0, s(l.width), s(l.height)});
    cell.name()->setFrame({0, s(5), s(l.width), s(l.nameHeight)});
    cell.name()->setFont(ui::Font::named("YouSheBiaoTiHei", s(l.nameFont)));
    cell.iconBg()->setFrame(ZelJHRectByScale(s, l.iconBg));
    cell.icon()->setFrame(ZelJHRectByScale(s, l.icon));
    cell.num()->setFrame(ZelJHRectByScale(s, l.num));
    cell.num()->setFont(ui::Font::named("FZCuYuan-M03S", s(l.numFont)));
    // Measured in unscaled units so that one scale call covers the whole sum; the description runs
    // from here down to contentBottom above the frame's bottom.
    double top = l.iconBg.origin.y + l.iconBg.size.height;
    cell.giftContent()->setFrame({s(l.contentX), s(top), s(l.contentWidth), s(l.height - top - l.contentBottom)});
    cell.giftContent()->setFont(ui::Font::named("FZLanTingKanHei-R-GBK", s(11)));
}

}  // namespace

void ZelPrivilegeChildCell::didInit() { setupChilds(); }

void ZelPrivilegeChildCell::setupChilds() {
    backImg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/frame_props_common"));
    backImg_->setUserInteractionEnabled(true);
    contentView()->addSubview(backImg_);

    // The name and the amount get their fonts in place, so one layout call sets both frames and
    // fonts.
    name_ = makeLabel(ui::Color::rgb255(144, 88, 31), ui::TextAlignment::Center, 0);
    backImg_->addSubview(name_);

    iconBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_ptopsbg"));
    iconBg_->setUserInteractionEnabled(false);
    backImg_->addSubview(iconBg_);
    icon_ = ui::make<ui::ImageView>();
    iconBg_->addSubview(icon_);

    num_ = makeLabel(ui::Color::whiteColor(), ui::TextAlignment::Right, 0);
    // White on a dark veil: the counts stand on light prop pictures and frames.
    num_->setBackgroundColor(ui::Color::black().withAlpha(0.62));
    num_->layer().setCornerRadius(2);
    num_->layer().setMasksToBounds(true);
    iconBg_->addSubview(num_);

    giftContent_ = ui::make<ui::TextView>();
    giftContent_->setBackgroundColor(ui::Color::clear());
    giftContent_->setTextColor(ui::Color::rgb255(122, 91, 64));
    giftContent_->setTextAlignment(ui::TextAlignment::Left);
    giftContent_->setEditable(false);
    backImg_->addSubview(giftContent_);

    // The landscape layout holds until binType(1) applies the portrait one.
    place(*this, kLandscape);
}

void ZelPrivilegeChildCell::binType(long type) {
    // Other values leave the current layout in place, so a cell switched to portrait stays
    // portrait.
    if (type == 1) place(*this, kPortrait);
}

void ZelPrivilegeChildCell::binData(const std::shared_ptr<Items>& item) {
    // A new URL (also an empty one) makes the image view drop a picture still loading for
    // the reward this reused cell showed before.
    icon_->setImageWithURL(item ? item->icon.value_or("") : "");
    name_->setText(item ? item->name.value_or("") : "");
    // The amount is shown as a plain integer; with no reward, every field is cleared.
    num_->setText(item ? std::to_string(item->amount) : "");
    giftContent_->setText(item ? item->desc.value_or("") : "");
}

void ZelPrivilegeRewardGrid::makeRewardGrid(const ui::Rect& frame, ui::Size itemSize, long itemType,
                                            const std::weak_ptr<ZelPrivilegeRewardGrid>& self) {
    // Stored before any cell is made, because every cellForItemAtIndexPath reads it.
    itemType_ = itemType;
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->itemSize = itemSize;
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    collectionView_ = ui::make<ui::CollectionView>(frame, layout);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setBackgroundColor(ui::Color::clear());
    collectionView_->registerClass<ZelPrivilegeChildCell>("ZelPrivilegeChildCell");
    // The grid passes itself weakly, so its own collection view does not keep it alive.
    collectionView_->setDataSource(self);
    collectionView_->setCollectionDelegate(self);
}

void ZelPrivilegeRewardGrid::showRewards(const std::shared_ptr<List>& level) {
    // Replaces the list before the reload, so the item count and the bound rewards come from the
    // new level.
    dataArrM_ = level ? level->items : std::vector<std::shared_ptr<Items>>{};
    collectionView_->reloadData();
}

std::shared_ptr<ui::CollectionViewCell> ZelPrivilegeRewardGrid::cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                                       const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<ZelPrivilegeChildCell>(cv.dequeueReusableCell("ZelPrivilegeChildCell", ip));
    // A dequeued cell of another class becomes null and is returned unbound.
    if (!cell) return cell;
    // An index outside the rewards leaves a reused cell with the reward it showed before.
    if (ip.item() >= 0 && ip.item() < static_cast<long>(dataArrM_.size())) cell->binData(dataArrM_[ip.item()]);
    // Applied after binData on every dequeue, so the layout follows the grid, not the cell's past.
    cell->binType(itemType_);
    return cell;
}

}  // namespace mall
