/*
 * Builds the prize popup and its grid. ZelJHGiftGrid owns a vertical collection view of fixed-size
 * prop cells and is that view's data source. ZelTurnTableGiftView places the backdrop, grid and
 * buttons, and binData styles the action for the kind before handing the prizes to the grid. Both
 * paths of the action button, at once or after the kind-15 delay, end in delayMethod, which runs
 * the more block on the main queue and then removes the popup.
 */
#include "sdk/mall/hall/ZelTurnTableGiftView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Image.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

namespace {
// Used both to register the cell class and to dequeue it; if the two differ, every cell falls back
// to a blank one.
constexpr const char* kTurnTableGiftCellId = "ZelJHTurnTableGiftCell";
// With a single key, a later tap replaces the pending kind-15 action instead of adding a second
// one.
constexpr const char* kDelayKey = "delayMethod";
}  // namespace

void ZelJHTurnTableGiftCell::didInit() {
    contentView()->addSubview(cellBtn());
    cellBtn()->setFrame({publisher::ZelJHLandscapeScale(0), publisher::ZelJHLandscapeScale(0),
                         publisher::ZelJHLandscapeScale(56), publisher::ZelJHLandscapeScale(65)});
}

const std::shared_ptr<ZelJHPropsButton>& ZelJHTurnTableGiftCell::cellBtn() {
    // Created on first use; didInit's call creates it before it is added to the content view.
    if (!cellBtn_) cellBtn_ = ZelJHPropsButton::create();
    return cellBtn_;
}

// Reused cells are rebound here, so the button always shows the item of its current index path.
void ZelJHTurnTableGiftCell::binModel(std::shared_ptr<Items> item) { cellBtn()->setModel(std::move(item)); }

std::shared_ptr<ZelJHGiftGrid> ZelJHGiftGrid::create() {
    auto grid = std::make_shared<ZelJHGiftGrid>();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->itemSize = {ZelJHScale(56), ZelJHScale(65)};
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    layout->scrollDirection = ui::ScrollDirection::Vertical;
    // Starts with an empty frame; the popup gives it its frame in didInit.
    grid->collectionView_ = ui::make<ui::CollectionView>(ui::Rect{}, layout);
    grid->collectionView_->setShowsVerticalScrollIndicator(false);
    grid->collectionView_->setShowsHorizontalScrollIndicator(false);
    grid->collectionView_->setBackgroundColor(ui::Color::clear());
    grid->collectionView_->registerClass<ZelJHTurnTableGiftCell>(kTurnTableGiftCellId);
    // From here on the collection view asks the grid for its counts and cells on every reload.
    grid->collectionView_->setDataSource(grid);
    return grid;
}

void ZelJHGiftGrid::setItems(std::vector<std::shared_ptr<Items>> items) {
    items_ = std::move(items);
    // The collection view only re-asks for counts and cells after the items are swapped.
    collectionView_->reloadData();
}

long ZelJHGiftGrid::numberOfItemsInSection(ui::CollectionView&, long) { return static_cast<long>(items_.size()); }

std::shared_ptr<ui::CollectionViewCell> ZelJHGiftGrid::cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                              const ui::IndexPath& ip) {
    auto cell =
        std::dynamic_pointer_cast<ZelJHTurnTableGiftCell>(cv.dequeueReusableCell(kTurnTableGiftCellId, ip));
    // Anything other than the registered cell type yields a plain, empty cell rather than no cell.
    if (!cell) return ui::make<ui::CollectionViewCell>();
    // An index outside the items leaves a reused cell with the prize it showed before.
    if (ip.item() >= 0 && ip.item() < static_cast<long>(items_.size())) cell->binModel(items_[ip.item()]);
    return cell;
}

void ZelTurnTableGiftView::didInit() {
    addSubview(backBg());
    addSubview(collectionView());
    addSubview(sureBtn());
    placeCloseButton(backBg());
    // Design units: a 300-wide grid fits five 56-wide items per row (six would need 336), and its
    // 165 height shows two full 65-high rows before scrolling.
    backBg()->setFrame(ZelJHScaledRect(0, 0, 360, 286));
    closeBtn()->setFrame(ZelJHScaledRect(315, 20, 36, 36));
    collectionView()->setFrame(ZelJHScaledRect(30, 70, 300, 165));
    sureBtn()->setFrame(ZelJHScaledRect(145, 248, 75, 26));
}

const std::shared_ptr<ui::ImageView>& ZelTurnTableGiftView::backBg() {
    if (!backBg_) {
        backBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/frame_tablegift"));
        // Taps reach views placed on the picture only while the picture itself takes touches.
        backBg_->setUserInteractionEnabled(true);
    }
    return backBg_;
}

const std::shared_ptr<ui::Button>& ZelTurnTableGiftView::sureBtn() {
    if (!sureBtn_) {
        sureBtn_ = ui::make<ui::Button>();
        sureBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/pop_litime_btn"));
        sureBtn_->addTarget(
            [weak = weakSelf<ZelTurnTableGiftView>()](ui::Control&) {
                if (auto self = weak.lock()) self->sureBtnClick();
            },
            ui::ControlEventTouchUpInside);
    }
    return sureBtn_;
}

void ZelTurnTableGiftView::binData(const std::vector<std::shared_ptr<Items>>& prizes, long type) {
    type_ = type;
    const char* title = type == 15 ? "再抽一次" : type == 19 ? "一键领取" : "确定";
    ui::TextAttributes style;
    style.font = ui::Font::named("FZZhengHeiS-B-GB", ZelJHScale(14));
    style.foregroundColor = ui::Color::rgb255(143, 62, 13);
    ui::Shadow shadow;
    shadow.color = ui::Color::rgb255(252, 232, 109);
    style.shadow = shadow;
    sureBtn()->setAttributedTitle(ui::AttributedString(title, style));
    // Only kind 15 swaps the frame; every other kind gets the same picture that backBg() starts
    // with.
    backBg()->setImage(ui::Image::named(type == 15 ? "ZelFUNSDK.bundle/portrait/frame_tablebuggift"
                                                   : "ZelFUNSDK.bundle/portrait/frame_tablegift"));
    // The grid takes its own copy of the prizes and reloads.
    grid_->setItems(prizes);
}

void ZelTurnTableGiftView::dissmiss() { closeAndRemove(); }

void ZelTurnTableGiftView::sureBtnClick() {
    if (type_ != 15) {
        // Even without a delay, the effect still waits for the next turn of the main queue.
        delayMethod();
        return;
    }
    // Taps closer together than the delay restart the wait; the pending action keeps the
    // popup alive even when it is closed meanwhile.
    delayed_.performAfterDelay(kDelayKey, kMoreDelay, [self = sharedSelf<ZelTurnTableGiftView>()] {
        if (self) self->delayMethod();
    });
}

void ZelTurnTableGiftView::delayMethod() {
    // Holds the popup: a kind-15 action pending after a close is its last owner.
    foundation::dispatch::mainQueue()->async([self = sharedSelf<ZelTurnTableGiftView>()] {
        if (!self) return;
        // A logout meanwhile ended the popup: its action is not the next login's.
        if (self->moreBlock_ && !self->endedByLogout()) self->moreBlock_();
        // Runs whether or not the block ran, so a logout or a missing block still removes the
        // popup.
        self->removeAll();
    });
}

}  // namespace mall
