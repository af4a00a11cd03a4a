/*
 * Builds and drives the day welfare page shared by both skins. drawIt lays out the balance, rule
 * button, progress bar, four milestones, panel and two tabbed lists from the skin's Layout table.
 * binDataWithEvent then requests the balance and both lists, and showBalance hands each milestone
 * its coin model, which sets the bar through a callback. Taps run through subBtnClick,
 * recordBtnClick and exchangeGift, and successful claims or exchanges report event 1 so the owner
 * reloads. Every asynchronous closure captures the page weakly and does nothing once the page is
 * gone.
 */
#include "sdk/mall/welfare/ZelDayWelfarePage.h"

#include <cmath>

#include "platform/ui/AttributedString.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/PUXGeneral.h"
#include "sdk/mall/core/PUXSafe.h"
#include "sdk/mall/core/models/ModelMapping.h"
#include "sdk/mall/core/views/ZelButtonTitle.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/core/views/ZelJHVoucherRuleView.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/welfare/ZelJHExchangeGiftView.h"
#include "sdk/mall/welfare/ZelJHShopGiftCoinCell.h"
#include "sdk/mall/welfare/ZelVoucherRecommendCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using foundation::Value;

namespace {

// Used both to register and to dequeue the coin-shop rows, so the two calls must keep using the
// same string.
constexpr const char* kShopCoinRowClass = "ZelJHShopGiftCoinCell";
constexpr const char* kCardClass = "ZelVoucherRecommendCell";
// Also the exact count of gifts showBalance needs before it touches any milestone.
constexpr long kMilestones = 4;
// Milestone x is firstMilestone.x + 82 × i. In landscape that gives 88, 170, 252 and 334.
constexpr double kMilestoneStep = 82;
// One value feeds the table's estimated height, its fixed height and the delegate height, all
// scaled, so rows stay 94 design units.
constexpr double kRowHeight = 94;
// The landscape tips stay above the page's lower edge; the portrait ones sit this far up
// and left of the milestone.
constexpr double kDayTipOffset = 20;

// Interaction is off by default. The panel, which holds both lists, and the top strip are created
// with it on.
std::shared_ptr<ui::ImageView> imageView(const char* name, bool interactive = false) {
    auto view = ui::make<ui::ImageView>(ui::Image::named(name));
    view->setUserInteractionEnabled(interactive);
    return view;
}

}  // namespace

template <class Skin>
ui::Rect ZelDayWelfarePage<Skin>::scaled(const ui::Rect& r) const {
    // Scales origin and size through the skin's scale function, so every frame below is given in
    // design units.
    return publisher::ZelJHRectByScale(layout().scale, r);
}

template <class Skin>
void ZelDayWelfarePage<Skin>::drawIt() {
    // The skin's views are built first, and the page's views are added after them.
    Skin::drawIt();
    const Layout& layout = this->layout();
    ui::View& container = *this->contentView();
    // Weak handle captured by every closure below, so taps and replies neither keep the cell alive
    // nor act on a released page.
    auto self = this->template weakSelf<ZelDayWelfarePage>();
    auto s = layout.scale;
    // Turns a member function taking a Button into a target closure. It ignores the tap if the
    // page is gone or the sender is not a Button.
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
    coinLabel_ = makeLabel(ui::Font::named("FZLanTingHeiS-H-GB", s(9)), ui::Color::rgb255(0x7F, 0x5F, 0x45),
                           ui::TextAlignment::Center);
    // Frame is relative to coinBg_, the label's parent.
    coinLabel_->setFrame(scaled({10, 2, 100, 22}));
    coinBg_->addSubview(coinLabel_);

    ruleBtn_ = ui::make<ui::Button>(scaled(layout.ruleBtn));
    ruleBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_btn_normal"));
    ruleBtn_->setAttributedTitle(
        ui::AttributedString("规则", plateTitleStyle(ui::Font::named("YouSheBiaoTiHei", s(14)))));
    ruleBtn_->addTarget(
        [self](ui::Control&) {
            // Opens a fresh rule popup on each tap.
            if (auto page = self.lock()) page->voucherRuleClick();
        },
        ui::ControlEventTouchUpInside);
    container.addSubview(ruleBtn_);

    progressBg_ = imageView("ZelFUNSDK.bundle/gifts/voucher_gift_progressbg.png");
    progressBg_->setFrame(scaled(layout.progressBg));
    container.addSubview(progressBg_);
    // The bar starts full; the milestones' states set it.
    progressImg_ = imageView("ZelFUNSDK.bundle/gifts/voucher_gift_progress.png");
    // Starts at the full 265 units inside the bar. showBalance's callback later sets only its
    // width.
    progressImg_->setFrame(scaled({0, 0, ZelDayChildBtn::kProgressLength, 12}));
    progressBg_->addSubview(progressImg_);

    // Cleared so that a repeated drawIt keeps no stale milestones.
    numsArray_.clear();
    for (long i = 0; i < kMilestones; ++i) {
        auto milestone = ui::make<ZelDayChildBtn>();
        // Tags run 10 to 13. subBtnClick recognises the luxury gift by tag 13, and the claim reply
        // recovers the index as tag minus 10.
        milestone->setTag(kFirstTag + i);
        milestone->setFrame(scaled({layout.firstMilestone.x + kMilestoneStep * static_cast<double>(i),
                                    layout.firstMilestone.y, 58, 50}));
        milestone->addTarget(
            [self](ui::Control& sender) {
                auto page = self.lock();
                // Only senders that are ZelDayChildBtn reach subBtnClick; anything else is
                // dropped.
                auto button = std::dynamic_pointer_cast<ZelDayChildBtn>(sender.sharedSelf<ui::View>());
                if (page && button) page->subBtnClick(button);
            },
            ui::ControlEventTouchUpInside);
        container.addSubview(milestone);
        numsArray_.push_back(milestone);
    }

    std::shared_ptr<ui::ImageView> panel = imageView(layout.panelImage, true);
    panel->setFrame(scaled(layout.panel));
    // Order sets stacking. In landscape the panel is added before the tabs so the tabs lie over
    // it. In portrait it is added after them, covering their lower part.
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
    // Both tabs share recordBtnClick, which tells them apart by comparing the sender with
    // shopBtn_.
    shopBtn_->addTarget(action(&ZelDayWelfarePage::recordBtnClick), ui::ControlEventTouchUpInside);
    container.addSubview(shopBtn_);
    if (!layout.portrait) {
        recoTitleBg_ = imageView("ZelFUNSDK.bundle/gifts/btn_reco_title.png");
        // The title pictures are subviews of the tab buttons. selectTab sizes them relative to
        // each button.
        recordBtn_->addSubview(recoTitleBg_);
        shopTitleBg_ = imageView("ZelFUNSDK.bundle/gifts/btn_shop_title.png");
        shopBtn_->addSubview(shopTitleBg_);
    } else {
        // Laid over the tabs' lower part.
        voucherBg_ = panel;
        container.addSubview(voucherBg_);
    }

    // The frame is relative to the panel, its parent.
    tableView_ = ui::make<ui::TableView>(scaled(layout.tableView), ui::TableViewStyle::Plain);
    zelPlainTable(*tableView_);
    tableView_->setEstimatedRowHeight(s(kRowHeight));
    tableView_->setRowHeight(s(kRowHeight));
    tableView_->registerClass<ZelJHShopGiftCoinCell>(kShopCoinRowClass);
    // The data source and delegate are weak pointers built from the page's own shared pointer, so
    // the list views do not own the page.
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self.lock()));
    tableView_->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self.lock()));
    panel->addSubview(tableView_);

    auto flow = std::make_shared<ui::CollectionViewFlowLayout>();
    // Cards are 90 by 114 design units. Spacing comes from the skin: 10 in landscape, 5 in
    // portrait.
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

    // The page opens on the recommended tab: the collection is shown and the table hidden.
    selectTab(false);
}

template <class Skin>
void ZelDayWelfarePage<Skin>::binDataWithEvent(const std::string& menuId,
                                               const ZelFeatureCell::ModelCache& data, long) {
    // Runs for every menu, before the menu check, so the daily gift shows claimed even when
    // another menu binds.
    this->showDayGiftClaimed();
    if (menuId != kMenuId) return;
    auto it = data.find(kMenuId);
    // A missing entry or one of another type both leave model_ null, which the next line replaces
    // with an empty model.
    model_ = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHPropsModel>(it->second);
    // A menu without a model binds with empty texts.
    if (!model_) model_ = std::make_shared<ZelJHPropsModel>();
    showTexts(*model_);

    // Every binding asks for the voucher list again, and only the last one's answer fills
    // it: an earlier answer landing after a later binding emptied the list refills nothing.
    // The balance and the gift list are POSTs of the role: a later binding's identical
    // POST is not sent while the first is under way, so that first answer is its answer.
    const unsigned long binding = ++bindings_;
    auto self = this->template weakSelf<ZelDayWelfarePage>();
    auto& viewModel = *this->viewModel();
    // A null failure handler means a failed balance request leaves the label and milestones as
    // they were.
    viewModel.getShopCoinsWithUserInfoSuccessBlockFailureBlock(
        this->userInfo(),
        [self](const Value& reply) {
            if (auto page = self.lock()) page->showBalance(reply);
        },
        nullptr);
    // The lists' views forget the old entries at once.
    listArray_.clear();
    collectionView_->reloadData();
    viewModel.getShopListWithSuccessBlockFailureBlock(
        [self, binding](const std::vector<std::shared_ptr<ZelJHVoucherListModel>>& list) {
            auto page = self.lock();
            // Dropped if the page is gone or a later binding has started.
            if (!page || page->bindings_ != binding) return;
            // An empty reply leaves the list as cleared at binding time, and the reload still
            // runs.
            if (!list.empty()) page->listArray_ = list;
            page->collectionView_->reloadData();
        },
        nullptr);
    shopListArray_.clear();
    tableView_->reloadData();
    viewModel.getShopGiftListWithUserInfoSuccessBlockFailureBlock(
        this->userInfo(),
        [self](const std::vector<std::shared_ptr<ZelJHShopGiftModel>>& list) {
            auto page = self.lock();
            if (!page) return;
            // Not checked against the binding counter; the comment above gives the reason.
            if (!list.empty()) page->shopListArray_ = list;
            page->tableView_->reloadData();
        },
        nullptr);
}

template <class Skin>
void ZelDayWelfarePage<Skin>::showRuleText(const std::string& text, const ui::Rect& frame, double fontSize) {
    auto s = layout().scale;
    ui::Label& label = *this->ruleLabel();
    label.setFont(ui::Font::named("FZLanTingKanHei-R-GBK", s(fontSize)));
    label.setTextColor(ui::Color::rgb255(190, 30, 30));
    label.setText(text);
    // Eight lines at most: the sign-in bar and the tabs below keep their places.
    const double height = std::ceil(PUXGeneral::pux_heightForLines(text, label.font(), s(frame.size.width), 8)) + 5;
    label.setFrame({s(frame.origin.x), s(frame.origin.y), s(frame.size.width), height});
}

template <class Skin>
void ZelDayWelfarePage<Skin>::showBalance(const Value& data) {
    coinLabel_->setText("泽鹿币:" + PUXSafe::pux_safeStringForKeyPath(data, "coins"));
    const Value gifts = PUXSafe::pux_safeMutableArrayAllKey(data, "gift");
    // With any count other than four, only the balance text changes; milestones and bar keep their
    // states.
    if (gifts.count() != static_cast<std::size_t>(kMilestones)) return;
    for (std::size_t i = 0; i < numsArray_.size(); ++i) {
        const auto& milestone = numsArray_[i];
        // The callback is set before getGiftStauts, so this state's length reaches the bar.
        // Milestones report in order, and the last one with a length wins. Worked: states 2,1,0,0
        // give 88.33 from milestone 0, then 88.33 from milestone 1, then nothing, so the bar ends
        // at 88.33 design units, scaled.
        milestone->setGetProgressBlocks([self = this->template weakSelf<ZelDayWelfarePage>()](double length) {
            auto page = self.lock();
            if (!page) return;
            auto s = page->layout().scale;
            page->progressImg_->setFrame({0, 0, s(length), s(12)});
        });
        auto coin = modelWithJSON<ZelJHShopCoinModel>(gifts.at(i));
        // A gift that fails to parse still gets a model, so a tap always finds one.
        if (!coin) coin = std::make_shared<ZelJHShopCoinModel>();
        milestone->setCoinModel(coin);
        milestone->getGiftStauts(coin->gift_status, i);
    }
}

template <class Skin>
void ZelDayWelfarePage<Skin>::subBtnClick(const std::shared_ptr<ZelDayChildBtn>& sender) {
    if (!sender) return;
    const auto& coin = sender->coinModel();
    // A missing model, or any status other than 1, shows the tip instead of sending a claim.
    if (!coin || coin->gift_status != 1) {
        showTip(*sender);
        return;
    }
    // Tag 13 selects the luxury gift's request and the claimed text; tags 10 to 12 sign in.
    const bool luxury = sender->tag() == kFirstTag + static_cast<long>(ZelDayChildBtn::kLuxuryIndex);
    // The reply text is chosen now. The button is held weakly and the coin model strongly, so the
    // reply can still mark the model.
    auto done = [self = this->template weakSelf<ZelDayWelfarePage>(),
                 text = std::string(luxury ? kClaimed : kSignedIn),
                 button = std::weak_ptr<ZelDayChildBtn>(sender), coin](const Value&) {
        auto page = self.lock();
        if (!page) return;
        ui::HUD::showErrorWithStatus(text);
        // Done: the milestone reads so (and a tap shows its tip, not a second claim) until the
        // reloaded balance binds the server's states.
        coin->gift_status = 2;
        // The button is restyled only if it still shows this model. If a reloaded balance gave it
        // a new model, the button is left as that balance set it.
        if (auto shown = button.lock(); shown && shown->coinModel() == coin)
            shown->getGiftStauts(coin->gift_status, static_cast<unsigned long>(shown->tag() - kFirstTag));
        // Reports the model's menu id, or an empty string without a model.
        page->report(page->model_ ? page->model_->menu_id.value_or("") : "");
    };
    // One claim at a time: the button stays off until the answer is applied, and after a
    // claim until the page shows it.
    this->viewModel()->sendGuarded(this->tapGuard(), {sender}, [&] {
        auto& requests = *this->viewModel();
        const auto& role = this->userInfo();
        // The luxury flag from above picks the loop-gift request; otherwise a sign-in is sent for
        // the role.
        if (luxury) requests.shopLoopgiftWithUserInfoSuccessBlockFailureBlock(role, done, nullptr);
        else requests.shopSigninWithUserInfoSuccessBlockFailureBlock(role, done, nullptr);
    });
}

template <class Skin>
void ZelDayWelfarePage<Skin>::showTip(const ZelDayChildBtn& sender) {
    auto host = tipHost();
    // No host, such as when the portrait skin finds no open gift centre, means no tip.
    if (!host) return;
    auto tip = ZelFloatTipView::create();
    tip->setCoinmodel(sender.coinModel());
    // Portrait tips sit 20 units up and left of the milestone; landscape tips use the beside
    // placement.
    if (layout().portrait)
        tip->showInHost(host, sender, ZelFloatTipView::Placement::Above, kDayTipOffset);
    else tip->showInHost(host, sender, ZelFloatTipView::Placement::Beside);
}

template <class Skin>
void ZelDayWelfarePage<Skin>::recordBtnClick(const ui::Button& sender) {
    // Any sender other than shopBtn_ selects the record tab.
    selectTab(&sender == shopBtn_.get());
}

template <class Skin>
void ZelDayWelfarePage<Skin>::selectTab(bool shop) {
    recordBtn_->setSelected(!shop);
    shopBtn_->setSelected(shop);
    // The shop tab shows the table and the record tab shows the collection. Exactly one list is
    // visible.
    tableView_->setHidden(!shop);
    collectionView_->setHidden(shop);
    // Frames and pictures come from the skin's table for the chosen tab.
    const Tabs& tabs = shop ? layout().shopSelected : layout().recordSelected;
    recordBtn_->setFrame(scaled(tabs.record));
    recordBtn_->setBackgroundImage(ui::Image::named(tabs.recordImage));
    shopBtn_->setFrame(scaled(tabs.shop));
    shopBtn_->setBackgroundImage(ui::Image::named(tabs.shopImage));
    // Only landscape creates the title pictures, so portrait skips this.
    if (recoTitleBg_ && shopTitleBg_) {
        // The selected tab's title is the larger picture.
        const ui::Rect large{30, 2, 72, 18}, small{25, 2, 55, 15};
        recoTitleBg_->setFrame(scaled(shop ? small : large));
        shopTitleBg_->setFrame(scaled(shop ? large : small));
    }
}

template <class Skin>
void ZelDayWelfarePage<Skin>::voucherRuleClick() {
    auto rules = ZelJHVoucherRuleView::create();
    rules->setContentString(kRuleText);
    rules->show();
}

template <class Skin>
void ZelDayWelfarePage<Skin>::exchangeGift(const std::shared_ptr<ZelJHShopGiftModel>& gift) {
    auto popup = ZelJHExchangeGiftView::create();
    // The popup shows this gift. The exchange closure below captures the same gift.
    popup->binData(gift);
    popup->setExchangeBlock([self = this->template weakSelf<ZelDayWelfarePage>(),
                             weakPopup = popup->weakSelf<ZelJHExchangeGiftView>(), gift] {
        auto page = self.lock();
        if (!page) return;
        // One exchange at a time, however often the popup's button is tapped.
        page->viewModel()->sendGuarded(page->tapGuard(), {}, [&] {
            page->viewModel()->shopExchangeWithUserInfoGood_idSuccessBlockFailureBlock(
                page->userInfo(), gift ? gift->ID.value_or("") : "",
                [self, weakPopup](const Value&) {
                    auto page = self.lock();
                    if (!page) return;
                    // The popup closes only if it still exists; the page still shows the text and
                    // reports.
                    if (auto shown = weakPopup.lock()) shown->dissmiss();
                    ui::HUD::showErrorWithStatus(kExchanged);
                    page->report(kMenuId);
                },
                nullptr);
        });
    });
    popup->show();
}

template <class Skin>
void ZelDayWelfarePage<Skin>::report(const std::string& value) const {
    // The event carries the value and two empty fields. Without a handler, nothing is sent.
    if (this->eventHandlerBlock()) this->eventHandlerBlock()(ZelPropsEventReload, {Value(value), {}, {}});
}

template <class Skin>
long ZelDayWelfarePage<Skin>::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(shopListArray_.size());
}

template <class Skin>
std::shared_ptr<ui::TableViewCell> ZelDayWelfarePage<Skin>::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto row = std::dynamic_pointer_cast<ZelJHShopGiftCoinCell>(
        tableView.dequeueReusableCell(kShopCoinRowClass, indexPath));
    // A failed dequeue returns null, and an out-of-range row returns the dequeued row unbound.
    if (!row || indexPath.row < 0 || indexPath.row >= static_cast<long>(shopListArray_.size())) return row;
    auto gift = shopListArray_[indexPath.row];
    row->binShopData(gift);
    // The gift captured now is exchanged, whatever the row later shows.
    row->setEventHandlerBlock(
        [self = this->template weakSelf<ZelDayWelfarePage>(), gift](long, const ZelPropsEventData&) {
            if (auto page = self.lock()) page->exchangeGift(gift);
        });
    return row;
}

template <class Skin>
std::optional<double> ZelDayWelfarePage<Skin>::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Matches setRowHeight in drawIt, so every row is 94 design units, scaled.
    return layout().scale(kRowHeight);
}

template <class Skin>
long ZelDayWelfarePage<Skin>::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(listArray_.size());
}

template <class Skin>
std::shared_ptr<ui::CollectionViewCell> ZelDayWelfarePage<Skin>::cellForItemAtIndexPath(
    ui::CollectionView& cv, const ui::IndexPath& ip) {
    auto card = std::dynamic_pointer_cast<ZelVoucherRecommendCell>(cv.dequeueReusableCell(kCardClass, ip));
    // A failed dequeue still gives the collection a plain, empty cell.
    if (!card) return ui::make<ui::CollectionViewCell>();
    // An out-of-range item returns the card without binding a model.
    if (ip.item() >= 0 && ip.item() < static_cast<long>(listArray_.size())) card->binModel(listArray_[ip.item()]);
    return card;
}

// The template's members are defined only in this file. These explicit instantiations compile both
// skins' pages here, and the header's extern declarations keep other files from instantiating
// them.
template class ZelDayWelfarePage<ZelRightViewCell>;
template class ZelDayWelfarePage<ZelPorContentGiftCell>;

}  // namespace mall
