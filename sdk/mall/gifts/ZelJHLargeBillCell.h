#pragma once
// The large-bill offer, the feature cell of menu 18: a vertical list of packages, each
// with its title, its prop items and a buy button, and the menu's daily gift. A package
// whose `is_buy` is 1 shows "已购买" on a switched-off button; any other value is buyable
// ("购买") when its `pay_money` is a price an order may carry, and shows "购买" switched off
// when not. Buying reports event 0 {"good_id": id, "remarks": id, "money": pay_money,
// "title": title} to the window, which places the order. A menu without packages shows
// the "暂无礼包。" notice over an empty list.
//
// ZelLargeBillList over the skin's base cell and its row holds the offer; ZelLargeBillPackages,
// the list both skins show. Landscape: ZelJHLargeBillCell with rows ZelJHLargeBillChildCell
// (binds any menu id it is given). Portrait: ZelJHPorLargeBillCell with rows
// ZelJHPorLargeBillChildCell (binds only menu id "18"). Each skin gives its frames and shows
// the texts its way; each row skin gives its lengths and pictures. Rows hold their feature
// cell weakly.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/core/views/ZelItemStrip.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"

namespace mall {

// One package row; the two skins differ only in their lengths and pictures.
class ZelLargeBillRow : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ZelLargeBillRow, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;

    const std::shared_ptr<List>& listmodel() const { return listmodel_; }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }

    const std::shared_ptr<ui::ImageView>& contentBg() const { return contentBg_; }
    const std::shared_ptr<ui::ImageView>& titleBg() const { return titleBg_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    // The package's props, built where the strip shows them.
    const std::shared_ptr<ZelItemStrip>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::Button>& getBtn() const { return getBtn_; }

    void binData(std::shared_ptr<List> entry);
    // Reports the package's buy.
    void getBtnClick();

protected:
    // A skin's scale, frames and sizes (design units) and pictures.
    struct Layout {
        double (*scale)(double);
        ui::Rect contentBg, titleBg, titleLabel, scrollView, getBtn;
        ui::Size initialContent;
        const char* titleBgImage;
        double itemStep, itemWidth;
        double contentPadding;  // points added to the items' width
        // The width a prop's name takes at most, in design units (0: the button's own):
        // names no wider than the step between the buttons stay clear of each other.
        double nameWidth;
    };
    virtual const Layout& layout() const = 0;

private:
    void didInit();
    void drawIt();

    std::shared_ptr<List> listmodel_;
    ZelPropsEventHandler eventHandlerBlock_;
    std::shared_ptr<ui::ImageView> contentBg_, titleBg_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ZelItemStrip> scrollView_;
    std::shared_ptr<ui::Button> getBtn_;
};

class ZelJHLargeBillChildCell : public ZelLargeBillRow {
public:
    UI_VIEW_CLASS(ZelJHLargeBillChildCell, ZelLargeBillRow)
    using ZelLargeBillRow::ZelLargeBillRow;

protected:
    const Layout& layout() const override;
};

class ZelJHPorLargeBillChildCell : public ZelLargeBillRow {
public:
    UI_VIEW_CLASS(ZelJHPorLargeBillChildCell, ZelLargeBillRow)
    using ZelLargeBillRow::ZelLargeBillRow;

protected:
    const Layout& layout() const override;
};

// The package list both skins show: the bound model, its packages, their table and the
// notice of a menu without packages.
class ZelLargeBillPackages {
public:
    virtual ~ZelLargeBillPackages() = default;
    const std::shared_ptr<ZelJHPropsModel>& model() const { return model_; }
    const std::vector<std::shared_ptr<List>>& listArray() const { return listArray_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::Label>& nolistLabel() const { return nolistLabel_; }

protected:
    std::shared_ptr<ZelJHPropsModel> model_;
    std::vector<std::shared_ptr<List>> listArray_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Label> nolistLabel_;
};

// The offer over the skin's base cell, with the skin's package row.
template <class Skin, class Row>
class ZelLargeBillList : public Skin,
                         public ZelLargeBillPackages,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate {
public:
    using Skin::Skin;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ZelFeatureCell::ModelCache& data, long index) override;

    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(listArray_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return layout().scale(layout().rowHeight);
    }

protected:
    // A skin's scale, rows and frames (design units).
    struct Layout {
        double (*scale)(double);
        const char* rowClass;
        double rowHeight;
        ui::Rect notice;
    };
    virtual const Layout& layout() const = 0;
    // The skin's own frames of the base cell's views, before the list adds its own.
    virtual void placeTexts() {}
    // The package table's frame in points.
    virtual ui::Rect tableFrame() = 0;
    // The model's texts in the skin's own labels.
    virtual void showTexts(const ZelJHPropsModel& model) = 0;
};

extern template class ZelLargeBillList<ZelRightViewCell, ZelJHLargeBillChildCell>;
extern template class ZelLargeBillList<ZelPorContentGiftCell, ZelJHPorLargeBillChildCell>;

using ZelLandscapeLargeBillList = ZelLargeBillList<ZelRightViewCell, ZelJHLargeBillChildCell>;
using ZelPortraitLargeBillList = ZelLargeBillList<ZelPorContentGiftCell, ZelJHPorLargeBillChildCell>;

class ZelJHLargeBillCell : public ZelLandscapeLargeBillList {
public:
    UI_VIEW_CLASS(ZelJHLargeBillCell, ZelLandscapeLargeBillList)
    using ZelLandscapeLargeBillList::ZelLandscapeLargeBillList;

protected:
    const Layout& layout() const override;
    ui::Rect tableFrame() override;
    void showTexts(const ZelJHPropsModel& model) override;
};

class ZelJHPorLargeBillCell : public ZelPortraitLargeBillList {
public:
    UI_VIEW_CLASS(ZelJHPorLargeBillCell, ZelPortraitLargeBillList)
    using ZelPortraitLargeBillList::ZelPortraitLargeBillList;

    // Binds only its own menu's data.
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

protected:
    const Layout& layout() const override;
    void placeTexts() override;
    ui::Rect tableFrame() override;
    void showTexts(const ZelJHPropsModel& model) override;
};

// Registers both feature cells with the content tables.
void registerLargeBillCells();

}  // namespace mall
