#pragma once
// The mall's label builder: the labels of the mall's views start here.
#include <memory>
#include <optional>

#include "platform/ui/Label.h"

namespace mall {

// A label in the font and colour. The alignment and the number of lines (0: as many as its
// text takes) are set only when given: an unset line count leaves the label without a line
// limit of its own, and an unset alignment leaves it natural.
std::shared_ptr<ui::Label> makeLabel(const ui::Font& font, ui::Color color,
                                     std::optional<ui::TextAlignment> alignment = std::nullopt,
                                     std::optional<int> lines = std::nullopt);

// A label in the colour whose font its owner sets later (in its layout, or by its state):
// the font stays the label's own until then. Alignment and lines as above.
std::shared_ptr<ui::Label> makeLabel(ui::Color color,
                                     std::optional<ui::TextAlignment> alignment = std::nullopt,
                                     std::optional<int> lines = std::nullopt);

}  // namespace mall
