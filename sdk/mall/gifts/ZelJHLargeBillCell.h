#pragma once
// The large-bill offer, the feature cell of menu 18: a vertical list of packages, each
// with its title, its prop items and a buy button, and the menu's daily gift. A package
// whose `is_buy` is 1 shows "已购买" on a switched-off button; any other value is buyable
// ("购买"). Buying reports event 0 {"good_id": id, "remarks": id, "money": pay_money,
// "title": title} to the window, which places the order. A menu without packages shows
// the "暂无礼包。" notice over an empty list.
//
// Landscape: ZelJHLargeBillCell with rows ZelJHLargeBillChildCell (binds any menu id it is
// given). Portrait: ZelJHPorLargeBillCell with rows ZelJHPorLargeBillChildCell (binds only
// menu id "18"). Rows hold their feature cell weakly.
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
    struct Layout {
        double (*scale)(double);
        ui::Rect contentBg, titleBg, titleLabel, scrollView, getBtn;
        ui::Size initialContent;
        const char* titleBgImage;
        double itemStep, itemWidth;
        double contentPadding;  // points added to the items' width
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

// What both feature cells share: the model, the package list and its table.
class ZelLargeBillList : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    virtual ~ZelLargeBillList() = default;
    const std::shared_ptr<ZelJHPropsModel>& model() const { return model_; }
    const std::vector<std::shared_ptr<List>>& listArray() const { return listArray_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::Label>& nolistLabel() const { return nolistLabel_; }

    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(listArray_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return rowHeight();
    }

protected:
    // Builds the table and the notice; `scale` is the skin's.
    void makeListViews(double (*scale)(double), const std::string& rowClass, ui::TableView::CellFactory factory,
                       const std::weak_ptr<ZelLargeBillList>& self);
    // Takes the menu's model from the data and shows its packages; false when the data
    // has no large-bill model for the menu.
    bool bindList(const std::string& menuId, const ZelFeatureCell::ModelCache& data);
    virtual double rowHeight() const = 0;
    virtual ZelFeatureCell& featureCell() = 0;
    virtual std::weak_ptr<ZelFeatureCell> weakFeatureCell() = 0;

private:
    std::shared_ptr<ZelJHPropsModel> model_;
    std::vector<std::shared_ptr<List>> listArray_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Label> nolistLabel_;
    std::string rowClass_;
};

class ZelJHLargeBillCell : public ZelRightViewCell, public ZelLargeBillList {
public:
    UI_VIEW_CLASS(ZelJHLargeBillCell, ZelRightViewCell)
    using ZelRightViewCell::ZelRightViewCell;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

protected:
    double rowHeight() const override;
    ZelFeatureCell& featureCell() override { return *this; }
    std::weak_ptr<ZelFeatureCell> weakFeatureCell() override { return weakSelf<ZelFeatureCell>(); }
};

class ZelJHPorLargeBillCell : public ZelPorContentGiftCell, public ZelLargeBillList {
public:
    UI_VIEW_CLASS(ZelJHPorLargeBillCell, ZelPorContentGiftCell)
    using ZelPorContentGiftCell::ZelPorContentGiftCell;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

protected:
    double rowHeight() const override;
    ZelFeatureCell& featureCell() override { return *this; }
    std::weak_ptr<ZelFeatureCell> weakFeatureCell() override { return weakSelf<ZelFeatureCell>(); }
};

// Registers both feature cells with the content tables.
void registerLargeBillCells();

}  // namespace mall
