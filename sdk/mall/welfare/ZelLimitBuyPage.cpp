/*
 * Implements the limited purchase page over a skin cell and a package row. drawIt must run before
 * binDataWithEvent, because binding reads the table and the notice that drawing creates. Each menu
 * 7 reply replaces the model and the package list, stamps every package's sale end through
 * Row::saleEnd, shows or hides the notice and reloads the table. The table then calls
 * cellForRowAtIndexPath, which binds one package to each row and passes that row's events on to
 * the page's own handler.
 */
#include "sdk/mall/welfare/ZelLimitBuyPage.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelPlainTable.h"

namespace mall {

template <class Skin, class Row>
std::shared_ptr<ui::Label> ZelLimitBuyPage<Skin, Row>::makeNotice() const {
    const Layout& l = layout();
    auto notice = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", l.scale(12)),
                            ui::Color::rgb255(0x88, 0x62, 0x45), ui::TextAlignment::Left);
    ui::AttributedString text =
        ui::AttributedString::withAttachment({ui::Image::named("ZelFUNSDK.bundle/gifts/voucher_reco_icon"),
                                              {l.scale(0), l.scale(-20), l.scale(46), l.scale(46)}});
    text.append(ui::AttributedString(kLevelNotice));
    notice->setAttributedText(text);
    // Layout frames are in design units; scaled turns them into points through the skin's rect
    // function.
    notice->setFrame(scaled(l.notice));
    return notice;
}

template <class Skin, class Row>
void ZelLimitBuyPage<Skin, Row>::drawIt() {
    // The base cell's views come first so placeTexts can reframe them before the table and tip are
    // laid over the content view.
    Skin::drawIt();
    const Layout& l = layout();
    const ui::ViewPtr& content = this->contentView();
    placeTexts();

    tableView_ = ui::make<ui::TableView>(tableFrame(), ui::TableViewStyle::Plain);
    zelPlainTable(*tableView_);
    tableView_->setEstimatedRowHeight(l.scale(l.rowHeight));
    tableView_->template registerClass<Row>(l.rowClass);
    // The table holds the page only weakly as data source and delegate, so it does not keep the
    // page alive.
    auto self = this->template sharedSelf<ZelLimitBuyPage>();
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    content->addSubview(tableView_);

    bottomTipBg_ = ui::make<ui::ImageView>(ui::Image::named(l.bottomTipImage));
    bottomTipBg_->setUserInteractionEnabled(true);
    bottomTipBg_->setFrame(scaled(l.bottomTipBg));
    content->addSubview(bottomTipBg_);

    nolistLabel_ = makeNotice();
    content->addSubview(nolistLabel_);
}

template <class Skin, class Row>
void ZelLimitBuyPage<Skin, Row>::binDataWithEvent(const std::string& menuId,
                                                  const ZelFeatureCell::ModelCache& data, long) {
    if (menuId != "7") return;
    auto it = data.find(menuId);
    // A missing entry, or one holding another model type, leaves model_ null; showTexts then shows
    // nothing and the list stays empty.
    model_ = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHPropsModel>(it->second);
    showTexts(model_.get());

    listArray_.clear();
    if (model_ && model_->menu_info) listArray_ = model_->menu_info->list;
    // The reply's packages all count from now, whether a row shows them now or later.
    for (const auto& entry : listArray_)
        if (entry) Row::saleEnd(*entry);
    nolistLabel_->setHidden(!listArray_.empty());
    // Reloading makes the table ask again for the row count and rows, which read the new
    // listArray_.
    tableView_->reloadData();
}

template <class Skin, class Row>
std::optional<double> ZelLimitBuyPage<Skin, Row>::heightForRowAtIndexPath(ui::TableView&,
                                                                          const ui::IndexPath&) {
    const Layout& l = layout();
    return l.scale(l.rowHeight);
}

template <class Skin, class Row>
std::shared_ptr<ui::TableViewCell> ZelLimitBuyPage<Skin, Row>::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto row = std::dynamic_pointer_cast<Row>(tableView.dequeueReusableCell(layout().rowClass, indexPath));
    // An index outside listArray_ returns the dequeued row unbound rather than reading past the
    // vector.
    if (!row || indexPath.row < 0 || indexPath.row >= static_cast<long>(listArray_.size())) return row;
    row->binData(listArray_[indexPath.row]);
    // The handler is set again each time the row is bound. It holds the page weakly and drops
    // events once the page is gone or has no handler of its own.
    row->setEventHandlerBlock(
        [weak = this->template weakSelf<ZelLimitBuyPage>()](long type, const ZelPropsEventData& data) {
            auto self = weak.lock();
            if (self && self->eventHandlerBlock()) self->eventHandlerBlock()(type, data);
        });
    return row;
}

// Explicit instantiations for the landscape and portrait skins, matching the extern declarations
// in the header.
template class ZelLimitBuyPage<ZelRightViewCell, ZelLimitBuyChildCell>;
template class ZelLimitBuyPage<ZelPorContentGiftCell, ZelPorLimitBuyChildCell>;

}  // namespace mall
