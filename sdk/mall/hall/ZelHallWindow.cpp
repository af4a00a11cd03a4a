#include "sdk/mall/hall/ZelHallWindow.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/Window.h"
#include "sdk/mall/core/PUXSafe.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/ZelJHTool.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/ZelPropsSDK.h"
#include "sdk/mall/core/views/ZelLabel.h"

namespace mall {
namespace {

using foundation::Value;

void postOpenFlag(const char* isopen) {
    foundation::NotificationCenter::defaultCenter().post(kZelPropsOpenPropsNotification, nullptr,
                                                         Value::dictionary({{"isopen", isopen}}));
}

}  // namespace

void ZelHallWindow::didInit() {
    drawIt();
    setFrame(windowFrame());
}

ZelHallWindow::~ZelHallWindow() {
    if (observing_) foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

bool ZelHallWindow::isGlobalTimeKey(const std::string& key) {
    return key == "luck_time" || key == "bug_time" || key == "shop_time" || key == "online_time_report";
}

void ZelHallWindow::setPropsCloseBlock(std::function<void(long closeType)> block) {
    if (!block) {
        closeBlock_ = nullptr;
        return;
    }
    closeBlock_ = [block = std::move(block)] { block(0); };
}

const std::shared_ptr<ui::Label>& ZelHallWindow::sdkVersion() {
    if (!sdkVersion_) {
        sdkVersion_ = makeLabel(ui::Font::named("FZCuYuan-M03S", scale(12)), ui::Color::white(1));
        sdkVersion_->setText("V" + foundation::Settings::shared().string("mall.sdkVersion", "2.3.0"));
    }
    return sdkVersion_;
}

const std::shared_ptr<ZelJHPropsGiftsViewModel>& ZelHallWindow::viewModel() {
    if (!viewModel_) viewModel_ = ZelJHPropsGiftsViewModel::create();
    return viewModel_;
}

std::shared_ptr<ui::Button> ZelHallWindow::makeCloseButton(const char* image, ui::Rect designFrame) {
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setFrame(scaledRect(designFrame.origin.x, designFrame.origin.y, designFrame.size.width,
                                designFrame.size.height));
    button->setBackgroundImage(ui::Image::named(image));
    button->addTarget(
        [weak = weakSelf<ZelHallWindow>()](ui::Control&) {
            if (auto self = weak.lock()) self->closeClick();
        },
        ui::ControlEventTouchUpInside);
    return button;
}

// ---- showing

void ZelHallWindow::showWithIndex(long index) {
    auto host = zelHostWindow();
    if (!host || menuHallInfo_.empty()) return;
    if (index < 0 || index >= static_cast<long>(menuHallInfo_.size())) index = 0;

    // The cover takes touches and does nothing with them.
    coverView_ = ui::Button::create(ui::ButtonType::Custom);
    coverView_->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
    coverView_->setFrame(host->bounds());
    auto blur = ui::make<ui::VisualEffectView>(ui::BlurEffectStyle::Dark, ui::Rect{{0, 0}, host->bounds().size});
    blur->setAlpha(0.4);
    coverView_->addSubview(blur);

    setFrame(windowFrame());
    ui::Point origin = versionLabelOrigin();
    sdkVersion()->setFrame({origin, {scale(60), scale(15)}});
    sdkVersion()->setTextAlignment(versionLabelAlignment());
    addSubview(sdkVersion());

    std::shared_ptr<ui::View> hostView = host;
    if (auto window = std::dynamic_pointer_cast<ui::Window>(host))
        if (auto root = window->rootViewController()) hostView = root->view();
    hostView->addSubview(coverView_);
    hostView->addSubview(shared_from_this());
    hostView->bringSubviewToFront(this);

    index_ = index;
    contentController()->setUserInfo(userInfo_);
    contentController()->setEventHandlerBlock([weak = weakSelf<ZelHallWindow>()](long code,
                                                                             const ZelPropsEventData& data) {
        if (auto self = weak.lock()) self->handleSubviewEvenTypeData(code, data);
    });
    auto menu = menuController();
    menu->setUserInfo(userInfo_);
    menu->setCellMenuSelectedBlock(
        [weak = weakSelf<ZelHallWindow>()](const std::shared_ptr<ZelJHMenuItem>& item, long row) {
            auto self = weak.lock();
            if (!self) return;
            self->currentItem_ = item;
            self->index_ = row;
            self->loadDataSourcesWithItem(item);
        });
    menu->bindMeniWithArrayIndex(menuHallInfo_, index);
    loadDataSourcesWithItem(menuHallInfo_[static_cast<std::size_t>(index)]);

    auto& center = foundation::NotificationCenter::defaultCenter();
    if (!observing_) {
        observing_ = true;
        center.addObserver(this, ui::ApplicationDidBecomeActiveNotification, nullptr,
                           [this](const foundation::Notification&) { refreshData(); });
        center.addObserver(this, kZelPropsPaySuccessNotification, nullptr,
                           [this](const foundation::Notification&) { refreshData(); });
    }
    postOpenFlag("1");
}

// ---- loading and binding

std::shared_ptr<ZelJHMenuItem> ZelHallWindow::itemToReload() const {
    if (currentItem_) return currentItem_;
    if (index_ >= 0 && index_ < static_cast<long>(menuHallInfo_.size()))
        return menuHallInfo_[static_cast<std::size_t>(index_)];
    return nullptr;
}

void ZelHallWindow::refreshData() { loadDataSourcesWithItem(itemToReload()); }

void ZelHallWindow::loadDataSourcesWithItem(const std::shared_ptr<ZelJHMenuItem>& item) {
    // A closed window loads nothing more (a reload asked for a moment before the close).
    if (!item || closing_) return;
    const auto previous = lastMenu_;
    // Another menu's offers go at once: nothing of them stays to buy while this menu's
    // data loads, or when its load fails. The menu's own look stands over the empty table.
    if (!lastMenu_ || lastMenu_->menuId() != item->menuId()) {
        contentController()->clearContent();
        showMenuLook(item->menuId(), {});
        lastMenu_ = nullptr;
    }
    loadingMenu_ = item->menuId();
    const publisher::ZelJSuperRoleModel empty;
    const auto& role = userInfo_ ? *userInfo_ : empty;
    Value query = Value::dictionary({{"game_id", role.game_id()},
                                     {"server_id", role.service_id()},
                                     {"role_id", role.superrole_id()},
                                     {"menu_id", item->menuId()},
                                     {"super_user_id", role.super_user_id()}});
    auto weak = weakSelf<ZelHallWindow>();
    viewModel()->loadMenuDataWithDicSuccessBlockFailureBlock(
        query,
        [weak, item](const ModelCache& data) {
            // The reply of a menu the player has left, or of a window closed since, is not
            // shown: its countdowns would run on with nothing to cancel them.
            if (auto self = weak.lock(); self && !self->closing_ && self->loadingMenu_ == item->menuId())
                self->bindViewWithItemData(item, data);
        },
        [weak, item](const Value& reason) {
            auto self = weak.lock();
            if (!self || self->closing_ || self->loadingMenu_ != item->menuId()) return;
            self->contentController()->clearContent();
            self->lastMenu_ = nullptr;
            ZelJHPropsGiftsViewModel::showFailure(reason);
        });
    // The countdowns of the menu bound last stop as soon as another load starts.
    if (previous) removeTimeKeyWith(previous->menuId() + "-");
}

void ZelHallWindow::bindViewWithItemData(const std::shared_ptr<ZelJHMenuItem>& item, const ModelCache& data) {
    if (!item) return;
    showMenuLook(item->menuId(), data);
    contentController()->bindViewWithEventData(item->menuId(), data);
    lastMenu_ = item;
}

void ZelHallWindow::removeTimeKeyWith(const std::string& prefix) {
    ZelJHCountdown& registry = ZelJHCountdown::shareInstance();
    for (const std::string& key : registry.timerKeys()) {
        if (isGlobalTimeKey(key)) continue;
        if (prefix.empty() || key.starts_with(prefix)) registry.cancelTimer(key);
    }
}

// ---- events and orders

void ZelHallWindow::handleSubviewEvenTypeData(long code, const ZelPropsEventData& data) {
    if (code == ZelPropsEventOrder) {
        if (data.offer) placeOrder(data.menuId, data.offer, data.sender.lock());
        return;
    }
    if (code != ZelPropsEventReload) return;
    refreshData();
    // A second pass a moment later picks up what the server settled after the first;
    // re-binding the menu selects the row again, reloads it and refreshes the red dots.
    foundation::dispatch::after(1.0, foundation::dispatch::mainQueue(),
                                [self = std::static_pointer_cast<ZelHallWindow>(shared_from_this())] {
                                    if (self->closing_) return;
                                    self->menuController()->bindMeniWithArrayIndex(self->menuHallInfo_, self->index_);
                                });
}

namespace {

// Whether the menu's latest data lists the offer itself: the cells show the very entries of
// the window's menu data, and a reload replaces them all.
bool listsOffer(const ZelJHPropsGiftsViewModel::ModelCache& data, const std::string& menuId, const RPList& offer) {
    auto found = data.find(menuId);
    auto model = found == data.end() ? nullptr : std::dynamic_pointer_cast<ZelResourcesPropsModel>(found->second);
    if (!model || !model->menu_info) return false;
    const auto& list = model->menu_info->list;
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == &offer; });
}

}  // namespace

void ZelHallWindow::placeOrder(const std::string& menuId, const std::shared_ptr<RPList>& offer,
                               const std::shared_ptr<ui::Control>& sender) {
    // An offer is ordered under the menu it came from, and only while that menu's content
    // is the one on screen and its latest reply lists it: an offer of a menu left, cleared
    // or being replaced, or one a reload no longer lists, orders nothing.
    if (menuId.empty() || !lastMenu_ || lastMenu_->menuId() != menuId ||
        !listsOffer(viewModel()->mDict(), menuId, *offer)) {
        foundation::log(foundation::LogLevel::Warning, "ZelJH",
                        "an order of an offer no longer shown; not sent");
        ui::HUD::showErrorWithStatus(ZelJHPropsGiftsViewModel::kNoGoodMessage);
        return;
    }
    if (!ZelJHPropsGiftsViewModel::isOrderAmount(offer->money.value_or(""))) return;
    if (!ZelPropsSDK::sharedInstance().delegateTakesOrderNow()) return;
    viewModel()->sendGuarded(orderGuard_, {sender}, [&] {
        viewModel()->postInfiniteOrderMenuIDModelInfoModelSuccessBlockFailureBlock(
            menuId, offer->ID.value_or(""), userInfo_,
            [weak = weakSelf<ZelHallWindow>(), offer](const Value& data) {
                auto self = weak.lock();
                // A window closed meanwhile (or logged out of) hands no order on.
                if (!self || self->closing_) return;
                const auto orderId = ZelJHPropsGiftsViewModel::orderIdOf(data);
                if (!orderId) return;
                const std::string remark = PUXSafe::pux_safeStringForKeyPath(data, "remark");
                self->chargeWithOrderIDRemarkModel(*orderId, remark, *offer);
            },
            &ZelJHPropsGiftsViewModel::showFailure);
    });
}

std::string ZelHallWindow::orderText(const std::string& orderId, const std::string& remark,
                                     const RPList& offer) const {
    const publisher::ZelJSuperRoleModel empty;
    const auto& role = userInfo_ ? *userInfo_ : empty;
    return Value::dictionary({{"super_user_id", role.super_user_id()},
                              {"good_id", offer.ID.value_or("")},
                              {"good_name", offer.title.value_or("")},
                              {"game_order_sn", orderId},
                              {"money", offer.money.value_or("")},
                              {"service_id", role.service_id()},
                              {"service_name", role.service_name()},
                              {"role_id", role.role_id()},
                              {"role_name", role.role_name()},
                              {"remark", remark}})
        .toJSON(true);
}

void ZelHallWindow::chargeWithOrderIDRemarkModel(const std::string& orderId, const std::string& remark,
                                                 const RPList& offer) {
    auto delegate = ZelPropsSDK::sharedInstance().delegate();
    if (!delegate) return;
    delegate->props_order(orderText(orderId, remark, offer));
}

// ---- closing

void ZelHallWindow::closeClick() { close(true); }

void ZelHallWindow::dissmiss() { close(false); }

void ZelHallWindow::close(bool runPopLogic) {
    // The window closes once: a second tap (or a close while it is closing) runs no
    // second close block and no second pop logic.
    if (closing_) return;
    closing_ = true;
    if (runPopLogic)
        foundation::dispatch::after(1.0, foundation::dispatch::mainQueue(),
                                    [] { ZelJHTool::sharedInstance().popLogic(); });
    if (closeBlock_) closeBlock_();
    removeTimeKeyWith("");
    foundation::dispatch::mainQueue()->async([self = shared_from_this(), cover = coverView_] {
        postOpenFlag("0");
        if (cover) cover->removeFromSuperview();
        self->removeFromSuperview();
    });
}

}  // namespace mall
