#pragma once
// The time-limited gift (menu 2): the offer's texts, a countdown to its next refresh
// ("倒计时：1天2时3分4秒" under the key "2-timeLimit", reloading the menu at its end), the
// package table (one ZelTimeLimitChildCell each) and the menu's daily gift. A menu without
// packages shows the ended notice instead of the table.
//
// Landscape: ZelLimiltTimeGiftCell; portrait: ZelPorLimiltTimeGiftCell. Both bind only
// menu id "2". A choice in a row reloads the table, so every row shows its package's
// choices. The countdown and the rows hold the cell weakly.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"

namespace mall {

// What both skins share: the model, the count label, the package table and the countdown.
class ZelTimeLimitGiftList : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    virtual ~ZelTimeLimitGiftList() = default;
    static constexpr const char* kCountdownSuffix = "-timeLimit";

    // "倒计时：" and the days, hours, minutes and seconds of the whole seconds, each left
    // out when 0.
    static std::string countdownText(double seconds);

    const std::shared_ptr<ZelTimeLimitGiftModel>& timeLimitModel() const { return timeLimitModel_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    long numberOfRowsInSection(ui::TableView&, long) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    void makeListViews(double (*scale)(double), const std::weak_ptr<ZelTimeLimitGiftList>& self);
    // Takes menu 2's model, shows its packages (or the notice) and starts the countdown;
    // false for another menu or without a model.
    bool bindTimeLimit(const std::string& menuId, const ZelFeatureCell::ModelCache& data);
    virtual ZelFeatureCell& featureCell() = 0;
    virtual std::weak_ptr<ZelTimeLimitGiftList> weakList() = 0;

private:
    void startCountdown();

    double (*scale_)(double) = nullptr;
    std::shared_ptr<ZelTimeLimitGiftModel> timeLimitModel_;
    std::shared_ptr<ui::Label> countLabel_;
    std::shared_ptr<ui::TableView> tableView_;
};

class ZelLimiltTimeGiftCell : public ZelRightViewCell, public ZelTimeLimitGiftList {
public:
    UI_VIEW_CLASS(ZelLimiltTimeGiftCell, ZelRightViewCell)
    using ZelRightViewCell::ZelRightViewCell;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

protected:
    ZelFeatureCell& featureCell() override { return *this; }
    std::weak_ptr<ZelTimeLimitGiftList> weakList() override {
        return std::dynamic_pointer_cast<ZelTimeLimitGiftList>(sharedSelf<ZelLimiltTimeGiftCell>());
    }
};

class ZelPorLimiltTimeGiftCell : public ZelPorContentGiftCell, public ZelTimeLimitGiftList {
public:
    UI_VIEW_CLASS(ZelPorLimiltTimeGiftCell, ZelPorContentGiftCell)
    using ZelPorContentGiftCell::ZelPorContentGiftCell;

    void drawIt() override;
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override;

protected:
    ZelFeatureCell& featureCell() override { return *this; }
    std::weak_ptr<ZelTimeLimitGiftList> weakList() override {
        return std::dynamic_pointer_cast<ZelTimeLimitGiftList>(sharedSelf<ZelPorLimiltTimeGiftCell>());
    }
};

}  // namespace mall
