#pragma once
// The look every mall list shares: a clear, plain table without separators, scroll
// indicator or bounce, whose insets the system never adjusts.
#include "platform/ui/TableView.h"

namespace mall {

inline void zelPlainTable(ui::TableView& table) {
    table.setBackgroundColor(ui::Color::clear());
    table.setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    table.setShowsVerticalScrollIndicator(false);
    table.setBounces(false);
    table.setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::Never);
}

}  // namespace mall
