/*
 * Builds the two pieces the limited purchase skins share. makeNotice returns a label whose
 * attributed text is the voucher icon followed by kLevelNotice. bindPackages copies a model's
 * packages into a list, hides the notice once the list has any, and reloads the table so its rows
 * read the new list.
 */
#include "sdk/mall/welfare/ZelLimitBuyList.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"

namespace mall::limitbuy {

std::shared_ptr<ui::Label> makeNotice(double (*scale)(double), const ui::Rect& frame) {
    auto notice = ui::make<ui::Label>();
    notice->setTextColor(ui::Color::rgb255(0x88, 0x62, 0x45));
    notice->setTextAlignment(ui::TextAlignment::Left);
    notice->setFont(ui::Font::named("FZLanTingKanHei-R-GBK", scale(12)));
    ui::AttributedString text = ui::AttributedString::withAttachment(
        {ui::Image::named("ZelFUNSDK.bundle/gifts/voucher_reco_icon"), {scale(0), scale(-20), scale(46), scale(46)}});
    text.append(ui::AttributedString(kLevelNotice));
    notice->setAttributedText(text);
    notice->setFrame(frame);
    return notice;
}

void bindPackages(const ZelJHPropsModel* model, std::vector<std::shared_ptr<List>>& list, ui::Label& notice,
                  ui::TableView& table) {
    list.clear();
    // A null model or one without menu_info leaves the list cleared, so the notice shows.
    if (model && model->menu_info) list = model->menu_info->list;
    notice.setHidden(!list.empty());
    table.reloadData();
}

}  // namespace mall::limitbuy
