#pragma once
// The package rows of the limited purchase (menu 7): the package's name, its props, the
// time it stays on sale ("hh:mm:ss", counted down under "7-<good id><good name>xg"; shrunk
// to a readable size where its hours are many, and past that its hours in 万, 亿, ... as
// counts read, never cut) and its
// buy button: "已购买" without touches once bought (is_buy exactly 1), else "<money>元购买",
// which reports event 0 {"remarks", "good_id", "money", "title"}. A package out of time or
// with any is_buy but 0 stops its countdown and shows no time; a countdown that ends
// reports event 1 with the package's name, once per package of a reply.
//
// A package's sale ends lost_time seconds after the first binding of its reply (the page
// stamps every package of a reply at once, so rows shown later count alike): a row bound
// to it again, after a scroll or in a reused row, counts on toward that end rather than
// from lost_time anew. Only a reload's new reply brings a new time.
//
// A row remembers the key of the package it shows. The countdown's blocks hold the row
// weakly and act only while the row still shows their key, so a reused row never shows
// or reloads for another package's countdown. A row never cancels a key it no longer
// shows: another row may run it now.
//
// `ZelLimitBuyRow` holds the behaviour; the landscape row and the portrait twin differ
// only in their frames and scale (`Skin`).
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/views/ZelItemStrip.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/models/ActivityModels.h"

namespace mall {

class ZelLimitBuyRow : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelLimitBuyRow, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    // The countdown key of a package.
    static std::string timeKey(const List& entry);
    // When the package's sale ends on the platform clock: stamped at the first call, from
    // now and its lost_time.
    static double saleEnd(List& entry);

    const std::shared_ptr<List>& listmodel() const { return listmodel_; }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }
    const std::shared_ptr<ui::ImageView>& contentBg() const { return contentBg_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }
    // The package's props, built where the strip shows them.
    const std::shared_ptr<ZelItemStrip>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::Button>& getBtn() const { return getBtn_; }
    // The key of the countdown the row shows; empty while it shows none.
    const std::string& currentKey() const { return currentKey_; }

    void binData(std::shared_ptr<List> entry);
    void getBtnClick();

protected:
    struct Skin {
        double (*scale)(double);
        ui::Rect contentBg, titleLabel, countLabel, scrollView, getBtn;
        const char* background;
        ui::TextAlignment countAlignment;
        double itemPitch, itemWidth, extraWidth;
        bool landscape;  // items bound in the orientation's layout, the bought title styled
    };
    // Builds the row's views in the skin; the skins call it from their initialisers.
    void build(const Skin& skin);

private:
    void startCountdown();
    // The seconds left in the count label, fitted to it.
    void showTimeLeft(double seconds);
    void showBuyButton(bool bought);

    const Skin* skin_ = nullptr;
    std::shared_ptr<List> listmodel_;
    std::string currentKey_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ui::ImageView> contentBg_;
    std::shared_ptr<ui::Label> titleLabel_, countLabel_;
    ui::Font countFont_;  // the count label's font at its design size
    std::shared_ptr<ZelItemStrip> scrollView_;
    std::shared_ptr<ui::Button> getBtn_;
};

// The landscape row: 465 × 105 design units.
class ZelLimitBuyChildCell : public ZelLimitBuyRow {
public:
    UI_VIEW_CLASS(ZelLimitBuyChildCell, ZelLimitBuyRow)
    using ZelLimitBuyRow::ZelLimitBuyRow;

private:
    void didInit();
};

}  // namespace mall
