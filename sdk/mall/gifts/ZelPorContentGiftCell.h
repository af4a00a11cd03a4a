#pragma once
// The portrait base of the gift-centre and super-discount feature cells, with the
// landscape base's contract (ZelFeatureCell) and one more block: `selectBlock`, through
// which a feature with its own level list tells the window the level the user picked.
// Shown by itself it is an empty frame.
//
// Shared views, in portrait design units on the content view: the daily-gift button, the
// tip text at the bottom, the centred title, the rules text under it and the ended
// notice. There is no top tip line and there are no title lines in portrait.
#include <functional>
#include <memory>
#include <string>

#include "sdk/mall/gifts/ZelFeatureCell.h"

namespace mall {

class ZelPorContentGiftCell : public ZelFeatureCell {
public:
    UI_VIEW_CLASS(ZelPorContentGiftCell, ZelFeatureCell)
    using ZelFeatureCell::ZelFeatureCell;
    using SelectBlock = std::function<void(long index)>;

    void drawIt() override;

    const SelectBlock& selectBlock() const { return selectBlock_; }
    void setSelectBlock(SelectBlock block) { selectBlock_ = std::move(block); }

    const std::shared_ptr<ui::Label>& bottomTipLabel();

protected:
    // A feature's level list picked a level: tells the window once, when it listens.
    void reportSelectedLevel(long index) {
        if (selectBlock_) selectBlock_(index);
    }
    // The bottom tip as the features show their `rule_1`: brown, with a light shadow, on
    // the lines its frame holds (a longer one ends with "…").
    void showBottomTip(const std::string& text);
    // The rules text under the title as the features show their rules, in the look of
    // ZelJHDataFormat's attContentText, on the lines its frame holds (a longer one ends
    // with "…"): its line spacing counted, so no line runs out of the frame.
    void showRuleText(const std::string& text);
    // The model's daily gift (bindDayGift) with the button in front in both looks.
    void bindDayGiftInFront(const ZelFeatureModel& model);
    ui::Rect dayGiftClaimableFrame() const override;
    ui::Rect dayGiftClaimedFrame() const override;
    // The tip at the bottom ends before the daily-gift button, which stands over its right
    // end: a long tip's lines run clear of the button.
    void dayGiftPlaced() override;

private:
    // The bottom tip in its look, for its frame.
    void fitBottomTip();

    SelectBlock selectBlock_;
    std::shared_ptr<ui::Label> bottomTipLabel_;
    std::string bottomTip_;  // the bottom tip's whole text, fitted again when its frame narrows
};

}  // namespace mall
