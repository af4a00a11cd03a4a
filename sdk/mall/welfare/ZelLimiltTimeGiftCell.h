#pragma once
// The time-limited gift (menu 2): the offer's texts, a countdown to its next refresh
// ("倒计时：1天2时3分4秒" under the key "2-timeLimit", reloading the menu at its end), the
// package table (one ZelTimeLimitChildCell each) and the menu's daily gift. A menu without
// packages shows the ended notice instead of the table.
//
// The skins (ZelLimiltTimeGiftCell in landscape, ZelPorLimiltTimeGiftCell in portrait)
// derive from ZelTimeLimitGiftList over their base cell; they give its frames and show the
// model's texts their own way. Both bind only menu id "2". A choice in a row reloads the
// table, so every row shows its package's choices. The countdown and the rows hold the
// cell weakly.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"

namespace mall {

// What both skins do: the model, the count label, the package table and the countdown.
template <class Skin>
class ZelTimeLimitGiftList : public Skin, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    using Skin::Skin;
    static constexpr const char* kCountdownSuffix = "-timeLimit";

    // "倒计时：" and the days, hours, minutes and seconds of the whole seconds, each left
    // out when 0.
    static std::string countdownText(double seconds);

    void drawIt() override;
    // Takes menu 2's model, shows its packages (or the notice), starts the countdown and
    // shows the texts and the daily gift; another menu or no model changes nothing.
    void binDataWithEvent(const std::string& menuId, const ZelFeatureCell::ModelCache& data,
                          long index) override;

    const std::shared_ptr<ZelTimeLimitGiftModel>& timeLimitModel() const { return timeLimitModel_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    long numberOfRowsInSection(ui::TableView&, long) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    // A skin's scale and the count label's frame in design units.
    struct Layout {
        double (*scale)(double);
        ui::Rect countLabel;
    };
    virtual const Layout& layout() const = 0;
    // The skin's own frames of the base cell's views, before the page adds its own.
    virtual void placeTexts() {}
    // The package table's frame in points.
    virtual ui::Rect tableFrame() = 0;
    // The model's texts, after its daily gift is bound.
    virtual void showTexts(const ZelTimeLimitGiftModel& model) = 0;

private:
    void startCountdown();

    std::shared_ptr<ZelTimeLimitGiftModel> timeLimitModel_;
    std::shared_ptr<ui::Label> countLabel_;
    std::shared_ptr<ui::TableView> tableView_;
};

extern template class ZelTimeLimitGiftList<ZelRightViewCell>;
extern template class ZelTimeLimitGiftList<ZelPorContentGiftCell>;

// Landscape: the count label at the right of the title, the table under the rules.
class ZelLimiltTimeGiftCell : public ZelTimeLimitGiftList<ZelRightViewCell> {
public:
    UI_VIEW_CLASS(ZelLimiltTimeGiftCell, ZelTimeLimitGiftList<ZelRightViewCell>)
    using ZelTimeLimitGiftList::ZelTimeLimitGiftList;

protected:
    const Layout& layout() const override;
    ui::Rect tableFrame() override;
    void showTexts(const ZelTimeLimitGiftModel& model) override;
};

// Portrait: the count label over the table, the menu's first rule as the bottom tip.
class ZelPorLimiltTimeGiftCell : public ZelTimeLimitGiftList<ZelPorContentGiftCell> {
public:
    UI_VIEW_CLASS(ZelPorLimiltTimeGiftCell, ZelTimeLimitGiftList<ZelPorContentGiftCell>)
    using ZelTimeLimitGiftList::ZelTimeLimitGiftList;

protected:
    const Layout& layout() const override;
    void placeTexts() override;
    ui::Rect tableFrame() override;
    void showTexts(const ZelTimeLimitGiftModel& model) override;
};

}  // namespace mall
