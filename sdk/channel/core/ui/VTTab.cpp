/*
 * Lays out one button per title in equal slices of the bounds, with a separator view on each inner
 * boundary, and colours the buttons by index. A tap recolours the row and then tells the weakly
 * held delegate. Each setItemsWithTitle call stores the four colours, and every later recolouring
 * reuses them.
 */
#include "sdk/channel/core/ui/VTTab.h"

namespace channel {

VTTab::VTTab(const ui::Rect& frame, double lineWidth, ui::Color lineColor)
    : ui::View(frame), lineWidth_(lineWidth), lineColor_(lineColor) {
    layer().setBorderWidth(lineWidth);
    layer().setBorderColor(lineColor);
    setClipsToBounds(true);
}

void VTTab::setItemsWithTitle(const std::vector<std::string>& titles, ui::Color normalItemColor,
                              ui::Color selectItemColor, ui::Color normalTitleColor, ui::Color selectTitleColor,
                              double titleTextSize, long selectItemNumber) {
    for (auto& b : buttons_) b->removeFromSuperview();
    for (auto& s : separators_) s->removeFromSuperview();
    buttons_.clear();
    separators_.clear();
    normalItemColor_ = normalItemColor;
    selectItemColor_ = selectItemColor;
    normalTitleColor_ = normalTitleColor;
    selectTitleColor_ = selectTitleColor;
    // The colours are stored before this return, so an empty title list still clears the row and
    // keeps the new colours.
    if (titles.empty()) return;

    const ui::Size size = bounds().size;
    // Bounds 300 wide with three titles give tabs 100 wide at x 0, 100 and 200.
    const double width = size.width / static_cast<double>(titles.size());
    // The tab holds its buttons and each button holds its action, so the action takes the tab
    // weakly and does nothing once the tab is gone.
    auto weak = weakSelf<VTTab>();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto button = ui::Button::create(ui::ButtonType::Custom);
        button->setFrame({width * static_cast<double>(i), 0, width, size.height});
        button->setTag(kFirstTag + static_cast<long>(i));
        button->setTitle(titles[i]);
        button->titleLabel()->setFont(ui::Font::systemFont(titleTextSize));
        const long index = static_cast<long>(i);
        button->addTarget(
            [weak, index](ui::Control&) {
                auto self = weak.lock();
                if (!self) return;
                self->colour(index);
                if (auto d = self->delegate_.lock()) d->tabDidSelectedItemNumber(*self, index);
            },
            ui::ControlEventTouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
        if (i > 0) {
            auto separator = ui::make<ui::View>(
                ui::Rect{width * static_cast<double>(i) - lineWidth_ / 2, 0, lineWidth_, size.height});
            separator->setBackgroundColor(lineColor_);
            addSubview(separator);
            separators_.push_back(separator);
        }
    }
    colour(selectItemNumber);
}

void VTTab::setTabStateIndex(long index) { colour(index); }

void VTTab::colour(long selected) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // An index that matches no button, such as -1, leaves every tab in the normal colours.
        bool on = static_cast<long>(i) == selected;
        buttons_[i]->setBackgroundColor(on ? selectItemColor_ : normalItemColor_);
        buttons_[i]->setTitleColor(on ? selectTitleColor_ : normalTitleColor_);
    }
}

}  // namespace channel
