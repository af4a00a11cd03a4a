#include "sdk/mall/welfare/ZelDayWelfarePage.h"

#include <cmath>

#include "platform/ui/AttributedString.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/PUXGeneral.h"
#include "sdk/mall/core/PUXSafe.h"
#include "sdk/mall/core/models/ModelMapping.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/core/views/ZelJHVoucherRuleView.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/welfare/ZelJHExchangeGiftView.h"
#include "sdk/mall/welfare/ZelJHShopGiftCoinCell.h"
#include "sdk/mall/welfare/ZelVoucherRecommendCell.h"

namespace mall {

using foundation::Value;

const char* const ZelDayWelfarePage::kRuleText =
    "1、每个账号都能兑换泽鹿币，泽鹿币只在此页面泽鹿商城兑换相等价值道具；\n"
    " 2、可以兑换我们公司旗下的任意一款游戏的泽鹿商城，包括本游戏；\n"
    " 3、活动最终解释权归本公司所有。";

namespace {

constexpr const char* kShopCoinRowClass = "ZelJHShopGiftCoinCell";
constexpr const char* kCardClass = "ZelVoucherRecommendCell";
constexpr long kMilestones = 4;
constexpr double kMilestoneStep = 82;
constexpr double kRowHeight = 94;
// The landscape tips stay above the page's lower edge; the portrait ones sit this far up
// and left of the milestone.
constexpr double kDayTipOffset = 20;

std::shared_ptr<ui::ImageView> imageView(const char* name, bool interactive = false) {
    auto view = ui::make<ui::ImageView>(ui::Image::named(name));
    view->setUserInteractionEnabled(interactive);
    return view;
}

}  // namespace

ui::Rect ZelDayWelfarePage::scaled(const ui::Rect& r) const {
    auto s = layout_->scale;
    return {s(r.origin.x), s(r.origin.y), s(r.size.width), s(r.size.height)};
}

void ZelDayWelfarePage::buildDayWelfare(const std::shared_ptr<ZelFeatureCell>& host,
                                        const std::weak_ptr<ZelDayWelfarePage>& self, ui::View& container,
                                        const Layout& layout) {
    host_ = host;
    self_ = self;
    layout_ = &layout;
    auto s = layout.scale;
    auto action = [self](void (ZelDayWelfarePage::*method)(const ui::Button&)) {
        return [self, method](ui::Control& sender) {
            auto page = self.lock();
            if (auto button = dynamic_cast<ui::Button*>(&sender); page && button) (page.get()->*method)(*button);
        };
    };

    coinBg_ = imageView("ZelFUNSDK.bundle/gifts/bg_coin_frame.png");
    coinBg_->setFrame(scaled(layout.coinBg));
    container.addSubview(coinBg_);
    coinBgLogo_ = imageView("ZelFUNSDK.bundle/gifts/bg_coinlogo.png");
    coinBgLogo_->setFrame(scaled(layout.coinBgLogo));
    container.addSubview(coinBgLogo_);
    coinLabel_ = ui::make<ui::Label>(scaled({10, 2, 100, 22}));
    coinLabel_->setTextColor(ui::Color::rgb255(0x7F, 0x5F, 0x45));
    coinLabel_->setTextAlignment(ui::TextAlignment::Center);
    coinLabel_->setFont(ui::Font::named("FZLanTingHeiS-H-GB", s(9)));
    coinBg_->addSubview(coinLabel_);

    ruleBtn_ = ui::make<ui::Button>(scaled(layout.ruleBtn));
    ruleBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_btn_normal"));
    ui::TextAttributes rule;
    rule.font = ui::Font::named("YouSheBiaoTiHei", s(14));
    rule.foregroundColor = ui::Color::whiteColor();
    rule.strokeWidth = -2;
    rule.strokeColor = ui::Color::rgb255(0x79, 0x5E, 0x18);
    ruleBtn_->setAttributedTitle(ui::AttributedString("规则", rule));
    ruleBtn_->addTarget(
        [self](ui::Control&) {
            if (auto page = self.lock()) page->voucherRuleClick();
        },
        ui::ControlEventTouchUpInside);
    container.addSubview(ruleBtn_);

    progressBg_ = imageView("ZelFUNSDK.bundle/gifts/voucher_gift_progressbg.png");
    progressBg_->setFrame(scaled(layout.progressBg));
    container.addSubview(progressBg_);
    // The bar starts full; the milestones' states set it.
    progressImg_ = imageView("ZelFUNSDK.bundle/gifts/voucher_gift_progress.png");
    progressImg_->setFrame(scaled({0, 0, ZelDayChildBtn::kProgressLength, 12}));
    progressBg_->addSubview(progressImg_);

    numsArray_.clear();
    for (long i = 0; i < kMilestones; ++i) {
        auto milestone = ui::make<ZelDayChildBtn>();
        milestone->setTag(kFirstTag + i);
        milestone->setFrame(scaled({layout.firstMilestone.x + kMilestoneStep * static_cast<double>(i),
                                    layout.firstMilestone.y, 58, 50}));
        milestone->addTarget(
            [self](ui::Control& sender) {
                auto page = self.lock();
                auto button = std::dynamic_pointer_cast<ZelDayChildBtn>(sender.sharedSelf<ui::View>());
                if (page && button) page->subBtnClick(button);
            },
            ui::ControlEventTouchUpInside);
        container.addSubview(milestone);
        numsArray_.push_back(milestone);
    }

    std::shared_ptr<ui::ImageView> panel = imageView(layout.panelImage, true);
    panel->setFrame(scaled(layout.panel));
    if (!layout.portrait) {
        shopBg_ = panel;
        container.addSubview(shopBg_);
        shoptopBg_ = imageView("ZelFUNSDK.bundle/gifts/bg_shoptop.png", true);
        shoptopBg_->setFrame(scaled({25, 185, 445, 20}));
        container.addSubview(shoptopBg_);
    }
    recordBtn_ = ui::make<ui::Button>();
    recordBtn_->addTarget(action(&ZelDayWelfarePage::recordBtnClick), ui::ControlEventTouchUpInside);
    container.addSubview(recordBtn_);
    shopBtn_ = ui::make<ui::Button>();
    shopBtn_->addTarget(action(&ZelDayWelfarePage::recordBtnClick), ui::ControlEventTouchUpInside);
    container.addSubview(shopBtn_);
    if (!layout.portrait) {
        recoTitleBg_ = imageView("ZelFUNSDK.bundle/gifts/btn_reco_title.png");
        recordBtn_->addSubview(recoTitleBg_);
        shopTitleBg_ = imageView("ZelFUNSDK.bundle/gifts/btn_shop_title.png");
        shopBtn_->addSubview(shopTitleBg_);
    } else {
        // Laid over the tabs' lower part.
        voucherBg_ = panel;
        container.addSubview(voucherBg_);
    }

    tableView_ = ui::make<ui::TableView>(scaled(layout.tableView), ui::TableViewStyle::Plain);
    zelPlainTable(*tableView_);
    tableView_->setEstimatedRowHeight(s(kRowHeight));
    tableView_->setRowHeight(s(kRowHeight));
    tableView_->registerClass<ZelJHShopGiftCoinCell>(kShopCoinRowClass);
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self.lock()));
    tableView_->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self.lock()));
    panel->addSubview(tableView_);

    auto flow = std::make_shared<ui::CollectionViewFlowLayout>();
    flow->itemSize = {s(90), s(114)};
    flow->minimumLineSpacing = s(layout.listSpacing);
    flow->minimumInteritemSpacing = s(layout.listSpacing);
    collectionView_ = ui::make<ui::CollectionView>(scaled(layout.collectionView), flow);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setBackgroundColor(ui::Color::clear());
    collectionView_->registerClass<ZelVoucherRecommendCell>(kCardClass);
    collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self.lock()));
    panel->addSubview(collectionView_);

    selectTab(false);
}

bool ZelDayWelfarePage::bindDayWelfare(const std::string& menuId, const ZelFeatureCell::ModelCache& data) {
    auto cell = host_.lock();
    if (!cell || menuId != kMenuId) return false;
    auto it = data.find(kMenuId);
    model_ = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHPropsModel>(it->second);
    // A menu without a model binds with empty texts.
    if (!model_) model_ = std::make_shared<ZelJHPropsModel>();
    showTexts(*model_);

    // Every binding asks for the voucher list again, and only the last one's answer fills
    // it: an earlier answer landing after a later binding emptied the list refills nothing.
    // The balance and the gift list are POSTs of the role: a later binding's identical
    // POST is not sent while the first is under way, so that first answer is its answer.
    const unsigned long binding = ++bindings_;
    auto& viewModel = *cell->viewModel();
    viewModel.getShopCoinsWithUserInfoSuccessBlockFailureBlock(
        cell->userInfo(),
        [self = self_](const Value& reply) {
            if (auto page = self.lock()) page->showBalance(reply);
        },
        nullptr);
    // The lists' views forget the old entries at once.
    listArray_.clear();
    collectionView_->reloadData();
    viewModel.getShopListWithSuccessBlockFailureBlock(
        [self = self_, binding](const std::vector<std::shared_ptr<ZelJHVoucherListModel>>& list) {
            auto page = self.lock();
            if (!page || page->bindings_ != binding) return;
            if (!list.empty()) page->listArray_ = list;
            page->collectionView_->reloadData();
        },
        nullptr);
    shopListArray_.clear();
    tableView_->reloadData();
    viewModel.getShopGiftListWithUserInfoSuccessBlockFailureBlock(
        cell->userInfo(),
        [self = self_](const std::vector<std::shared_ptr<ZelJHShopGiftModel>>& list) {
            auto page = self.lock();
            if (!page) return;
            if (!list.empty()) page->shopListArray_ = list;
            page->tableView_->reloadData();
        },
        nullptr);
    return true;
}

void ZelDayWelfarePage::showRuleText(ui::Label& label, const std::string& text, const ui::Rect& frame,
                                     double fontSize) const {
    auto s = layout_->scale;
    label.setFont(ui::Font::named("FZLanTingKanHei-R-GBK", s(fontSize)));
    label.setTextColor(ui::Color::rgb255(190, 30, 30));
    label.setText(text);
    // Eight lines at most: the sign-in bar and the tabs below keep their places.
    const double height = std::ceil(PUXGeneral::pux_heightForLines(text, label.font(), s(frame.size.width), 8)) + 5;
    label.setFrame({s(frame.origin.x), s(frame.origin.y), s(frame.size.width), height});
}

void ZelDayWelfarePage::showBalance(const Value& data) {
    coinLabel_->setText("泽鹿币:" + PUXSafe::pux_safeStringForKeyPath(data, "coins"));
    const Value gifts = PUXSafe::pux_safeMutableArrayAllKey(data, "gift");
    if (gifts.count() != static_cast<std::size_t>(kMilestones)) return;
    for (std::size_t i = 0; i < numsArray_.size(); ++i) {
        const auto& milestone = numsArray_[i];
        milestone->setGetProgressBlocks([self = self_](double length) {
            auto page = self.lock();
            if (!page) return;
            auto s = page->layout_->scale;
            page->progressImg_->setFrame({0, 0, s(length), s(12)});
        });
        auto coin = modelWithJSON<ZelJHShopCoinModel>(gifts.at(i));
        if (!coin) coin = std::make_shared<ZelJHShopCoinModel>();
        milestone->setCoinModel(coin);
        milestone->getGiftStauts(coin->gift_status, i);
    }
}

void ZelDayWelfarePage::subBtnClick(const std::shared_ptr<ZelDayChildBtn>& sender) {
    auto cell = host_.lock();
    if (!cell || !sender) return;
    const auto& coin = sender->coinModel();
    if (!coin || coin->gift_status != 1) {
        showTip(*sender);
        return;
    }
    const bool luxury = sender->tag() == kFirstTag + static_cast<long>(ZelDayChildBtn::kLuxuryIndex);
    auto done = [self = self_, text = std::string(luxury ? kClaimed : kSignedIn)](const Value&) {
        auto page = self.lock();
        if (!page) return;
        ui::HUD::showErrorWithStatus(text);
        page->report(page->model_ ? page->model_->menu_id.value_or("") : "");
    };
    // One claim at a time: the button stays off until the answer is applied.
    cell->viewModel()->sendGuarded(cell->tapGuard(), {sender}, [&] {
        auto& requests = *cell->viewModel();
        const auto& role = cell->userInfo();
        if (luxury) requests.shopLoopgiftWithUserInfoSuccessBlockFailureBlock(role, done, nullptr);
        else requests.shopSigninWithUserInfoSuccessBlockFailureBlock(role, done, nullptr);
    });
}

void ZelDayWelfarePage::showTip(const ZelDayChildBtn& sender) {
    auto host = tipHost();
    if (!host) return;
    auto tip = ZelFloatTipView::create();
    tip->setCoinmodel(sender.coinModel());
    if (layout_->portrait)
        tip->showInHost(host, sender, ZelFloatTipView::Placement::Above, kDayTipOffset);
    else tip->showInHost(host, sender, ZelFloatTipView::Placement::Beside);
}

void ZelDayWelfarePage::recordBtnClick(const ui::Button& sender) { selectTab(&sender == shopBtn_.get()); }

void ZelDayWelfarePage::selectTab(bool shop) {
    recordBtn_->setSelected(!shop);
    shopBtn_->setSelected(shop);
    tableView_->setHidden(!shop);
    collectionView_->setHidden(shop);
    const Tabs& tabs = shop ? layout_->shopSelected : layout_->recordSelected;
    recordBtn_->setFrame(scaled(tabs.record));
    recordBtn_->setBackgroundImage(ui::Image::named(tabs.recordImage));
    shopBtn_->setFrame(scaled(tabs.shop));
    shopBtn_->setBackgroundImage(ui::Image::named(tabs.shopImage));
    if (recoTitleBg_ && shopTitleBg_) {
        // The selected tab's title is the larger picture.
        const ui::Rect large{30, 2, 72, 18}, small{25, 2, 55, 15};
        recoTitleBg_->setFrame(scaled(shop ? small : large));
        shopTitleBg_->setFrame(scaled(shop ? large : small));
    }
}

void ZelDayWelfarePage::voucherRuleClick() {
    auto rules = ZelJHVoucherRuleView::create();
    rules->setContentString(kRuleText);
    rules->show();
}

void ZelDayWelfarePage::exchangeGift(const std::shared_ptr<ZelJHShopGiftModel>& gift) {
    auto popup = ZelJHExchangeGiftView::create();
    popup->binData(gift);
    popup->setExchangeBlock([self = self_, weakPopup = popup->weakSelf<ZelJHExchangeGiftView>(), gift] {
        auto page = self.lock();
        auto cell = page ? page->host_.lock() : nullptr;
        if (!cell) return;
        // One exchange at a time, however often the popup's button is tapped.
        cell->viewModel()->sendGuarded(cell->tapGuard(), {}, [&] {
            cell->viewModel()->shopExchangeWithUserInfoGood_idSuccessBlockFailureBlock(
                cell->userInfo(), gift ? gift->ID.value_or("") : "",
                [self, weakPopup](const Value&) {
                    auto page = self.lock();
                    if (!page) return;
                    if (auto shown = weakPopup.lock()) shown->dissmiss();
                    ui::HUD::showErrorWithStatus(kExchanged);
                    page->report(kMenuId);
                },
                nullptr);
        });
    });
    popup->show();
}

void ZelDayWelfarePage::report(const std::string& value) const {
    auto cell = host_.lock();
    if (cell && cell->eventHandlerBlock()) cell->eventHandlerBlock()(ZelPropsEventReload, {Value(value), {}, {}});
}

long ZelDayWelfarePage::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(shopListArray_.size()); }

std::shared_ptr<ui::TableViewCell> ZelDayWelfarePage::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    auto row = std::dynamic_pointer_cast<ZelJHShopGiftCoinCell>(
        tableView.dequeueReusableCell(kShopCoinRowClass, indexPath));
    if (!row || indexPath.row < 0 || indexPath.row >= static_cast<long>(shopListArray_.size())) return row;
    auto gift = shopListArray_[indexPath.row];
    row->binShopData(gift);
    // The gift captured now is exchanged, whatever the row later shows.
    row->setEventHandlerBlock([self = self_, gift](long, const ZelPropsEventData&) {
        if (auto page = self.lock()) page->exchangeGift(gift);
    });
    return row;
}

std::optional<double> ZelDayWelfarePage::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return layout_->scale(kRowHeight);
}

long ZelDayWelfarePage::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(listArray_.size());
}

std::shared_ptr<ui::CollectionViewCell> ZelDayWelfarePage::cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                                 const ui::IndexPath& ip) {
    auto card = std::dynamic_pointer_cast<ZelVoucherRecommendCell>(cv.dequeueReusableCell(kCardClass, ip));
    if (!card) return ui::make<ui::CollectionViewCell>();
    if (ip.item() >= 0 && ip.item() < static_cast<long>(listArray_.size())) card->binModel(listArray_[ip.item()]);
    return card;
}

}  // namespace mall
