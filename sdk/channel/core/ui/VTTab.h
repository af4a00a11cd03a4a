#pragma once
// A row of equal tab buttons inside a border, with separators between neighbours; a tap
// selects a tab and tells the delegate.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"

namespace channel {

class VTTab;

class VTTabDelegate {
public:
    virtual ~VTTabDelegate() = default;
    virtual void tabDidSelectedItemNumber(VTTab& tab, long number) = 0;
};

class VTTab : public ui::View {
public:
    UI_VIEW_CLASS(VTTab, ui::View)
    // A border of the width and colour around the row, which clips its tabs.
    VTTab(const ui::Rect& frame, double lineWidth, ui::Color lineColor);

    static constexpr long kFirstTag = 1000;

    // One button per title across the width (tags 1000, 1001, ...) in the system font of
    // the size, the one at selectItemNumber selected. Replaces the tabs shown before.
    void setItemsWithTitle(const std::vector<std::string>& titles, ui::Color normalItemColor,
                           ui::Color selectItemColor, ui::Color normalTitleColor, ui::Color selectTitleColor,
                           double titleTextSize, long selectItemNumber);
    // Selects a tab without telling the delegate.
    void setTabStateIndex(long index);

    void setDelegate(std::weak_ptr<VTTabDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }

private:
    void colour(long selected);

    double lineWidth_;
    ui::Color lineColor_;
    ui::Color normalItemColor_, selectItemColor_, normalTitleColor_, selectTitleColor_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::vector<ui::ViewPtr> separators_;
    std::weak_ptr<VTTabDelegate> delegate_;
};

}  // namespace channel
