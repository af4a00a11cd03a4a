/*
 * A popup that lists the player's alternate accounts for this game and platform and lets the
 * player enter one. showWithPlamId presents the view, stores the platform id and asks the mall
 * server for the list. A successful, non-empty reply replaces the rows and reloads the table. Each
 * row's button calls choose with its row index, which hands that row's token and super_user_id to
 * the enter block and dismisses the popup.
 */
#include "sdk/publisher/ui/ZelJHEnterGameView.h"

#include "sdk/publisher/core/AccountEndpoints.h"
#include "sdk/publisher/core/TextRecord.h"
#include "sdk/publisher/core/SZelJHNetworkManager.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"
#include "sdk/publisher/ui/ZelJHPopup.h"

namespace publisher {

using foundation::Value;

namespace {
// Design sizes, scaled by ZelJHScale where they are used. The table starts 35 below the top and
// takes the remaining 265 of the 300 height.
constexpr double kEnterWidth = 320, kEnterHeight = 300, kRowHeight = 50;
constexpr const char* kCellIdentifier = "ZelJHEnterGameCell";
constexpr const char* kAltAccounts = "/usertrumpet/index";
}  // namespace

// Only these four keys of the element are read.
ZelJHEnterModel ZelJHEnterModel::fromDictionary(const Value& element) {
    ZelJHEnterModel model;
    readRecordText(element, "role_name", model.role_name);
    readRecordText(element, "service_name", model.service_name);
    readRecordText(element, "super_user_id", model.super_user_id);
    readRecordText(element, "token", model.token);
    return model;
}

// ---- the row

void ZelJHEnterGameCell::didInit() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());

    // In landscape the label is 221 design points wide instead of 216. Either way it ends before
    // the button at x 240.
    acountLabel_ = ui::make<ui::Label>(ZelJHIsLandscape() ? ZelJHScaledRect(12, 0, 221, 50) : ZelJHScaledRect(12, 0, 216, 50));
    acountLabel_->setFont(ui::Font::systemFont(15));
    acountLabel_->setNumberOfLines(0);
    contentView()->addSubview(acountLabel_);

    enterBtn_ = ui::make<ui::Button>(ZelJHScaledRect(240, 10, 70, 30));
    enterBtn_->setTitle("进入游戏");
    enterBtn_->titleLabel()->setFont(ui::Font::systemFont(15));
    enterBtn_->setTitleColor(ui::Color::rgb255(1, 122, 255));
    enterBtn_->addTarget(
        [weak = weakSelf<ZelJHEnterGameCell>()](ui::Control&) {
            if (auto self = weak.lock()) self->enterBtnClick();
        },
        ui::ControlEventTouchUpInside);
    contentView()->addSubview(enterBtn_);
}

void ZelJHEnterGameCell::enterBtnClick() {
    // The close block is set for each row in cellForRowAtIndexPath. A cell that has not been
    // configured does nothing on a tap.
    if (closeBlock_) closeBlock_();
}

// ---- the picker

void ZelJHEnterGameView::didInit() {
    contentView_ = ui::make<ui::View>();
    contentView_->setBackgroundColor(ui::Color::whiteColor());
    contentView_->layer().setCornerRadius(10);
    contentView_->setClipsToBounds(true);
    addSubview(contentView_);

    title_ = ui::make<ui::Label>();
    title_->setText("选择小号，进入游戏！");
    title_->setFont(ui::Font::systemFont(15));
    title_->setTextAlignment(ui::TextAlignment::Left);
    contentView_->addSubview(title_);

    tableView_ = ui::make<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBounces(false);
    tableView_->setEstimatedRowHeight(ZelJHScale(kRowHeight));
    tableView_->setRowHeight(ZelJHScale(kRowHeight));
    tableView_->setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::Never);
    tableView_->registerClass<ZelJHEnterGameCell>(kCellIdentifier);
    // The table is given weak references to this view.
    tableView_->setDataSource(weakSelf<ZelJHEnterGameView>());
    tableView_->setTableDelegate(weakSelf<ZelJHEnterGameView>());
    contentView_->addSubview(tableView_);

    contentView_->setFrame(ZelJHScaledRect(0, 0, kEnterWidth, kEnterHeight));
    title_->setFrame(ZelJHScaledRect(12, 5, 200, 30));
    tableView_->setFrame(ZelJHScaledRect(0, 35, 320, 265));
}

void ZelJHEnterGameView::showWithPlamId(const std::string& platformId) {
    // The cover returned by the popup is kept so that dissmiss can remove it together with the
    // view.
    cover_ = presentZelJHPopup(sharedSelf(), {ZelJHScale(kEnterWidth), ZelJHScale(kEnterHeight)});
    // Set after presenting but before the request, which reads it.
    platform_id_ = platformId;
    reloadDatas();
}

void ZelJHEnterGameView::reloadDatas() {
    Value query = Value::dictionary({{"game_id", ZelJHFunDataFormat::ZelJHGetGameID()}, {"plat_id", platform_id_}});
    auto weak = weakSelf<ZelJHEnterGameView>();
    SZelJHNetworkManager::getWithURL(
        account::mallServerRoot() + kAltAccounts, query,
        [weak](const Value& reply) {
            auto self = weak.lock();
            const Value& data = reply["data"];
            // A failed, missing or empty list leaves the previous rows on screen, and no error is
            // shown.
            if (!self || !SZelJHNetworkManager::isSuccess(reply) || !data.isArray() || data.asArray().empty()) return;
            std::vector<ZelJHEnterModel> list;
            for (const Value& element : data.asArray()) list.push_back(ZelJHEnterModel::fromDictionary(element));
            self->listArray_ = std::move(list);
            self->tableView_->reloadData();
        },
        nullptr);
}

void ZelJHEnterGameView::dissmiss() { dismissZelJHPopup({cover_, sharedSelf()}); }

long ZelJHEnterGameView::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(listArray_.size()); }

std::shared_ptr<ui::TableViewCell> ZelJHEnterGameView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                            const ui::IndexPath& indexPath) {
    // A dequeued cell of another type, or a row past the end of the list, is returned unconfigured
    // (possibly null).
    auto cell = std::dynamic_pointer_cast<ZelJHEnterGameCell>(tableView.dequeueReusableCell(kCellIdentifier, indexPath));
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (!cell || row >= listArray_.size()) return cell;
    const ZelJHEnterModel& model = listArray_[row];
    // Example: row 0 with role "A" and server "S1" reads "1.A 区服：S1".
    cell->acountLabel()->setText(std::to_string(row + 1) + "." + model.role_name + " 区服：" + model.service_name);
    // The block captures the row index, not the model, so choose checks the index against the list
    // as it is at the time of the tap.
    cell->setCloseBlock([weak = weakSelf<ZelJHEnterGameView>(), row] {
        if (auto self = weak.lock()) self->choose(row);
    });
    return cell;
}

std::optional<double> ZelJHEnterGameView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return ZelJHScale(kRowHeight);
}

void ZelJHEnterGameView::choose(std::size_t row) {
    if (row >= listArray_.size()) return;
    // Copied, so the values stay valid even if listArray_ changes while the enter block runs.
    const ZelJHEnterModel model = listArray_[row];
    if (enterBlock_) enterBlock_(model.token, model.super_user_id);
    // Dismisses after the callback, whether or not an enter block is set.
    dissmiss();
}

}  // namespace publisher
