#pragma once
// What both skins of the limited purchase (menu 7) share: the notice shown when the menu
// sends no package, and the binding of the model's packages to the page's table.
#include <memory>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/models/ActivityModels.h"

namespace mall::limitbuy {

// The notice's text after its icon.
constexpr const char* kLevelNotice = "等级尚未达到，无法激活礼包。";

// The voucher icon and the level notice, in the skin's design scale, at `frame`.
std::shared_ptr<ui::Label> makeNotice(double (*scale)(double), const ui::Rect& frame);

// Puts the model's packages into `list` (none without a model) and reloads the table; the
// notice shows only when there are none.
void bindPackages(const ZelJHPropsModel* model, std::vector<std::shared_ptr<List>>& list, ui::Label& notice,
                  ui::TableView& table);

}  // namespace mall::limitbuy
