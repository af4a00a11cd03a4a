#pragma once
// The limited purchase (menu 7), what both skins' pages share: the packages the role's
// level unlocked, one package row each whose buys and countdown ends go to the window
// unchanged, the menu's daily gift, and, when the menu sends no package, the notice that
// the level is still too low. Other menu ids leave the page as it is.
//
// The skins (ZelJHLimitBuyCell in landscape, ZelPorJHLimitBuyCell in portrait) derive from
// ZelLimitBuyPage over their base cell and their package row; they give its frames and
// show the model's texts their own way.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/gifts/ZelFeatureCell.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"
#include "sdk/mall/welfare/ZelLimitBuyChildCell.h"
#include "sdk/mall/welfare/ZelPorLimitBuyChildCell.h"

namespace mall {

template <class Skin, class Row>
class ZelLimitBuyPage : public Skin, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    using Skin::Skin;

    // The notice's text after its icon.
    static constexpr const char* kLevelNotice = "等级尚未达到，无法激活礼包。";

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ZelFeatureCell::ModelCache& data,
                          long index) override;

    const std::shared_ptr<ZelJHPropsModel>& model() const { return model_; }
    const std::vector<std::shared_ptr<List>>& listArray() const { return listArray_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::ImageView>& bottomTipBg() const { return bottomTipBg_; }
    const std::shared_ptr<ui::Label>& nolistLabel() const { return nolistLabel_; }

    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(listArray_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    // A skin's scale, rows and pictures; frames and the row height in design units.
    struct Layout {
        double (*scale)(double);
        ui::Rect (*rect)(double x, double y, double width, double height);
        const char* rowClass;
        double rowHeight;
        const char* bottomTipImage;
        ui::Rect bottomTipBg, notice;
    };
    virtual const Layout& layout() const = 0;
    // The skin's own frames of the base cell's views, before the page adds its own.
    virtual void placeTexts() {}
    // The package table's frame in points.
    virtual ui::Rect tableFrame() = 0;
    // The model's texts and daily gift; none without a model.
    virtual void showTexts(const ZelJHPropsModel* model) = 0;

private:
    ui::Rect scaled(const ui::Rect& r) const {
        return layout().rect(r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
    // The voucher icon and the level notice.
    std::shared_ptr<ui::Label> makeNotice() const;

    std::shared_ptr<ZelJHPropsModel> model_;
    std::vector<std::shared_ptr<List>> listArray_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::ImageView> bottomTipBg_;
    std::shared_ptr<ui::Label> nolistLabel_;
};

extern template class ZelLimitBuyPage<ZelRightViewCell, ZelLimitBuyChildCell>;
extern template class ZelLimitBuyPage<ZelPorContentGiftCell, ZelPorLimitBuyChildCell>;

}  // namespace mall
