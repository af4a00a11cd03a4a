#include "sdk/mall/core/views/ZelLabel.h"

namespace mall {

std::shared_ptr<ui::Label> makeLabel(const ui::Font& font, ui::Color color, std::optional<ui::TextAlignment> alignment,
                                     std::optional<int> lines) {
    auto label = makeLabel(color, alignment, lines);
    label->setFont(font);
    return label;
}

std::shared_ptr<ui::Label> makeLabel(ui::Color color, std::optional<ui::TextAlignment> alignment,
                                     std::optional<int> lines) {
    auto label = ui::make<ui::Label>();
    label->setTextColor(color);
    if (alignment) label->setTextAlignment(*alignment);
    if (lines) label->setNumberOfLines(*lines);
    return label;
}

}  // namespace mall
