#include "sdk/channel/pay/VTPayVC.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MoneyText.h"
#include "platform/foundation/PlainNumber.h"
#include "platform/foundation/PresentKeys.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/HUD.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/HOBWindowManager.h"
#include "sdk/channel/core/NetWorkManager.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/WebAddress.h"
#include "sdk/channel/core/controllers/VTBaseNav.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/pay/PayFloatButton.h"
#include "sdk/channel/pay/PayHandOver.h"
#include "sdk/channel/pay/PayLinks.h"
#include "sdk/channel/pay/PayScenes.h"
#include "sdk/channel/pay/VTCouponsVC.h"
#include "sdk/channel/pay/VTPayAPI.h"
#include "sdk/channel/pay/VTPayCell.h"
#include "sdk/channel/pay/VTWebPayVC.h"

namespace channel {
namespace {

using foundation::Value;

constexpr const char* kCouponTitle = "选择抵扣券";
constexpr const char* kCouponBlocked = "不可使用";
// A result poll none of whose requests reached the server.
constexpr const char* kCannotReachServer = "无法连接服务器";

PayCentreOrder& order() { return PayCentreOrder::shared(); }

template <class... Args>
std::string format(const char* pattern, Args... args) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// Money texts are worked on as the server's clients do: single-precision values, 1 yuan
// = 10 platform coins, amounts rounded up to whole coins or yuan.
float moneyValue(const std::string& text) { return Value(text).floatValue(); }
long long roundedUp(float value) {
    float up = std::ceil(value);
    // Far outside any order's money; keeps the conversion defined.
    if (!(up > -9.0e15f && up < 9.0e15f)) return 0;
    return static_cast<long long>(up);
}
long long coinsUp(const std::string& money) { return roundedUp(moneyValue(money) * 10.0f); }
std::string coinsText(const std::string& money) { return std::to_string(coinsUp(money)); }
std::string yuanUpText(const std::string& money) { return format("%.f", static_cast<double>(roundedUp(moneyValue(money)))); }
// "%@元" of a money text, shown as money (at most two decimals).
std::string yuanText(const std::string& money) { return foundation::money::text(money).value_or(money) + "元"; }
// The money times a factor: decimal arithmetic on the factor's "%f" text.
std::string times(const std::string& money, double factor) {
    return URLEncode::calculateMoney(money, format("%f", factor), "*");
}
// A balance of the pay-way reply as its row shows it: a money text (a number or a text of
// one), cut to the fen; a missing balance reads 0; anything else (a boolean, a word) is no
// figure.
std::string balanceText(const Value& sent, const char* field) {
    if (sent.isNothing()) return "0";
    std::optional<std::string> text;
    if (sent.isString()) text = sent.asString();
    else if (foundation::isPlainNumber(sent)) text = sent.description();
    return foundation::money::figure(text, field);
}
// A decimal text as a number, when the whole text is one.
std::optional<double> decimalOf(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, value);
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}
// An amount worked out from the price kept within [0, price]: no voucher or factor makes
// an order cost more than its price or less than nothing; an amount that is no number
// (a voucher worth "abc") takes nothing off.
std::string boundedAmount(const std::string& amount, const std::string& price) {
    const auto value = decimalOf(amount), limit = decimalOf(price);
    if (!value || !limit || *value > *limit) return price;
    if (*value < 0) return "0";
    return amount;
}
// The amount due of an amount at a discount factor.
std::string discounted(const std::string& amount, double factor, const std::string& price) {
    return boundedAmount(times(amount, factor), price);
}
// A discount factor of the pay-way reply, read in single precision as the server's clients
// read it: a number, or a text that is wholly one, in (0, 1]. Anything else ("2", "-0.5",
// "abc", "NaN", "0", none at all) is not applied. Nor is a factor so small that the order
// would go out for nothing: one the server is told as "0.00" ("1e-9" is "0.000000" as a
// multiplier), or one that leaves less than the smallest unit (0.01 yuan) of a price above
// nothing. A voucher may bring an order to nothing; a discount does not.
std::optional<double> discountFactor(const Value& sent, const std::string& price) {
    std::optional<double> value;
    if (sent.isInteger() || sent.isDouble())
        value = sent.doubleValue();
    else if (sent.isString())
        value = decimalOf(sent.asString());
    if (!value) return std::nullopt;
    const float factor = static_cast<float>(*value);
    if (!(factor > 0.0f && factor <= 1.0f)) return std::nullopt;
    if (format("%.2f", static_cast<double>(factor)) == "0.00") return std::nullopt;
    const auto full = decimalOf(price);
    const auto due = decimalOf(times(price, factor));
    if (full && *full > 0 && !(due && *due >= 0.01)) return std::nullopt;
    return factor;
}

// A row's "c" compared with 1 (the subsidy and voucher buttons).
bool supportsBillion(const Value& row) { return row["c"].intValue() == 1 && !row["c"].isNothing(); }

// What the pay way charges for an amount, in yuan: whole coins for the coins, whole yuan
// for the voucher and star-coin balances (both rounded up), the amount itself otherwise.
double chargedYuan(VTPayVC::PayWay way, const std::string& amount) {
    switch (way) {
        case VTPayVC::PayWay::Coins: return static_cast<double>(coinsUp(amount)) / 10;
        case VTPayVC::PayWay::Voucher:
        case VTPayVC::PayWay::Stars: return static_cast<double>(roundedUp(moneyValue(amount)));
        default: return decimalOf(amount).value_or(0);
    }
}
// The share of the amount's charge that the discounted amount is really charged: a
// discount the rounding up swallows is none.
double chargedShare(VTPayVC::PayWay way, const std::string& amount, const std::string& discounted) {
    const double full = chargedYuan(way, amount);
    return full > 0 ? std::min(1.0, chargedYuan(way, discounted) / full) : 1;
}

// The discount's texts of a share charged: "（9.5折）" and the subsidy's "优惠5%", or none
// where nothing is taken off (a share that reads as the whole price), so that no pay way
// claims a discount of nothing.
std::string discountText(double share) {
    const std::string text = format("（%.1f折）", share * 10);
    return text == "（10.0折）" ? std::string() : text;
}
std::string offerText(double share) {
    const std::string text = format("优惠%.f%%", (1 - share) * 100);
    return text == "优惠0%" ? std::string() : text;
}
// The full price beside the amount due, struck through over its whole length; where the
// amount due reads as the price nothing is taken off, and only the amount due shows.
void showFullPrice(const std::shared_ptr<ui::Label>& label, const std::string& full, const std::string& due) {
    if (!label) return;
    ui::TextAttributes struck;
    struck.strikethrough = true;
    ui::AttributedString text(full);
    text.addAttributes(0, text.length(), struck);
    label->setAttributedText(text);
    label->setHidden(full == due);
}

}  // namespace

// ---- opening

namespace {

// The pay centre on screen, if any: a second order is not taken while it shows one.
std::weak_ptr<VTPayVC>& shownPayVC() {
    static std::weak_ptr<VTPayVC> shown;
    return shown;
}

// The controller a pay centre is presented over: the top of what the window's root
// presents (the root itself, or an SDK screen over it). None while that top still slides a
// screen away (a pay centre left a moment ago): `leaving` is set, and the pay centre waits
// for it to go, since a controller takes no new screen while its last one leaves.
std::shared_ptr<ui::ViewController> presenterOf(const std::shared_ptr<ui::Window>& window, bool& leaving) {
    leaving = false;
    auto top = window ? window->rootViewController() : nullptr;
    while (top) {
        auto next = top->presentedViewController();
        if (!next) break;
        if (next->isBeingDismissed()) {
            leaving = true;
            return nullptr;
        }
        top = next;
    }
    return top;
}

// How often, a slide's length apart, an order waits for a leaving screen before it is
// refused: the slide takes one.
constexpr int kWaitsForALeavingScreen = 10;

}  // namespace

void VTPayVC::loadToPayVCWithroleid(const std::string& roleid, const std::string& ServiceID,
                                    const std::string& aliPayMoney, const std::string& cpExtend,
                                    const std::string& productName, const std::string& productDesc,
                                    PayCentreOrder::Success success, PayCentreOrder::Failed faild) {
    openOrder({roleid, ServiceID, aliPayMoney, cpExtend, productName, productDesc, std::move(success),
               std::move(faild)},
              0);
}

void VTPayVC::openOrder(OrderRequest r, int waited) {
    auto& o = order();
    // The order ends refused before any screen shows it: the player sees why, and whoever
    // asked hears it.
    const auto refuse = [&r](const char* message, const char* code) {
        HOBMessage::showMessage(std::string(message));
        if (r.failed) r.failed(Value(message), Value(code), r.money);
    };
    if (isShowingAnOrder()) {
        // The player sees and pays the first order; the second is refused whole.
        refuse(kBusyMessage, kBusyCode);
        return;
    }
    // Its screen went away without closing: the order ends now.
    if (o.isOpen()) o.close();
    // A price that is no money ("1.2.3", twenty digits) cannot be paid or shown either:
    // nothing opens, and the order ends refused, its caller told.
    if (!foundation::money::isAmount(r.money)) {
        refuse(kBadMoneyMessage, kBadMoneyCode);
        return;
    }
    auto window = HOBWindowManager::topWindow();
    bool leaving = false;
    auto presenter = presenterOf(window, leaving);
    if (leaving && waited < kWaitsForALeavingScreen) {
        // The order is taken once the screen before it has gone (a pay centre the player
        // just left), so that it never stands open with no screen to show it.
        auto request = std::make_shared<OrderRequest>(std::move(r));
        foundation::RunLoop::main().addTimer(
            foundation::Clock::current().now() + ui::ViewController::kTransitionDuration, 0,
            [request, waited] { openOrder(std::move(*request), waited + 1); });
        return;
    }
    PayScenes::registerPayScenes();
    auto payVC =
        std::dynamic_pointer_cast<VTPayVC>(VTScenes::instantiateViewController(VTScenes::kPayVC, "VTPayVC"));
    if (!payVC || !presenter) {
        foundation::log(foundation::LogLevel::Error, "VTPay", "no window to show the pay centre on");
        refuse(kCannotShowMessage, kBusyCode);
        return;
    }
    o.open(r.roleid, r.serviceID, r.money, r.cpExtend, r.productName, r.productDesc, std::move(r.success),
           std::move(r.failed));
    payVC->orderSerial_ = o.serial();
    shownPayVC() = payVC;
    PayFloatButton::hide();
    auto nav = ui::makeController<VTBaseNav>(payVC);
    nav->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    presenter->presentViewController(nav, true);
    if (!nav->presentingViewController()) {
        // Nothing took the screen (an alert over the presenter): the order ends refused
        // rather than cancelled by a screen the player never saw.
        foundation::log(foundation::LogLevel::Error, "VTPay", "the pay centre could not be shown");
        HOBMessage::showMessage(std::string(kCannotShowMessage));
        o.refuse(Value(kCannotShowMessage), Value(kBusyCode));
        o.close();
        PayFloatButton::show();
    }
}

bool VTPayVC::isShowingAnOrder() {
    if (!order().isOpen()) return false;
    auto shown = shownPayVC().lock();
    return shown && shown->showsItsOrder();
}

bool VTPayVC::ownsOpenOrder() const {
    const auto& o = PayCentreOrder::shared();
    return o.isOpen() && o.serial() == orderSerial_;
}

bool VTPayVC::showsItsOrder() const {
    if (!ownsOpenOrder()) return false;
    auto nav = navigationController();
    return nav && nav->presentingViewController() != nullptr && !nav->isBeingDismissed();
}

// ---- the scene

void VTPayVC::loadView() {
    auto root = ui::make<ui::View>(ui::Screen::main().bounds());
    auto label = [&](double size, ui::Color colour) {
        auto l = ui::make<ui::Label>();
        l->setFont(ui::Font::systemFont(size));
        l->setTextColor(colour);
        root->addSubview(l);
        return l;
    };
    auto name = label(16, ui::Color::black());
    auto money = label(13, ui::Color::rgb255(110, 110, 110));
    auto real = label(22, ui::Color::rgb255(200, 52, 40));
    auto discountLabel = label(13, ui::Color::rgb255(200, 52, 40));
    // What is bought and for how much, named for whoever reads the screen back.
    name->setAccessibilityIdentifier("VTPayProductName");
    money->setAccessibilityIdentifier("VTPayMoney");
    real->setAccessibilityIdentifier("VTPayRealMoney");

    auto bar = ui::make<ui::View>();
    bar->setBackgroundColor(ui::Color::rgb255(255, 244, 230));
    bar->setClipsToBounds(true);
    auto barTitle = ui::make<ui::Label>(ui::Rect{15, 0, 80, kBillionBarHeight});
    barTitle->setText("百亿补贴");
    barTitle->setFont(ui::Font::boldSystemFont(14));
    auto barShow = ui::make<ui::Label>(ui::Rect{95, 0, 120, kBillionBarHeight});
    barShow->setFont(ui::Font::systemFont(13));
    barShow->setTextColor(ui::Color::rgb255(200, 52, 40));
    auto barButton = ui::make<ui::Button>();
    barButton->setBackgroundImage(VTColor::imageWithColor(ui::Color::rgb255(220, 220, 220)), ui::ControlStateNormal);
    barButton->setBackgroundImage(VTColor::imageWithColor(ui::Color::rgb255(97, 55, 231)), ui::ControlStateSelected);
    // The switch says its state: "关" dark on grey, "开" white on the purple.
    barButton->setTitle("关");
    barButton->setTitle("开", ui::ControlStateSelected);
    barButton->setTitleColor(ui::Color::white(0.3));
    barButton->setTitleColor(ui::Color::whiteColor(), ui::ControlStateSelected);
    barButton->titleLabel()->setFont(ui::Font::boldSystemFont(12));
    barButton->layer().setCornerRadius(11);
    barButton->setClipsToBounds(true);
    bar->addSubview(barTitle);
    bar->addSubview(barShow);
    bar->addSubview(barButton);
    root->addSubview(bar);

    auto couponRow = ui::make<ui::View>();
    couponRow->setBackgroundColor(ui::Color::whiteColor());
    auto couponLabel = ui::make<ui::Label>(ui::Rect{15, 0, 80, 44});
    couponLabel->setText("抵扣券");
    couponLabel->setFont(ui::Font::systemFont(15));
    auto coupon = ui::make<ui::Button>();
    coupon->setTitle(kCouponTitle);
    coupon->setTitleColor(hex("#6137E7"));
    couponRow->addSubview(couponLabel);
    couponRow->addSubview(coupon);
    root->addSubview(couponRow);

    auto table = ui::make<ui::TableView>();
    table->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    root->addSubview(table);

    auto pay = ui::make<ui::Button>();
    pay->setTitle("立即支付");
    pay->setTitleColor(ui::Color::whiteColor());
    pay->setBackgroundImage(VTColor::imageWithColor(hex("#6137E7")), ui::ControlStateNormal);
    pay->setBackgroundImage(VTColor::imageWithColor(ui::Color::rgb255(118, 118, 118)), ui::ControlStateDisabled);
    Extension::setLayerCornerRadius(*pay, 22);
    root->addSubview(pay);
    setView(root);

    auto weak = weakSelf<VTPayVC>();
    barButton->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->doBillionBtnClick();
        },
        ui::ControlEventTouchUpInside);
    coupon->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->goToCoupons();
        },
        ui::ControlEventTouchUpInside);
    pay->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->doPay();
        },
        ui::ControlEventTouchUpInside);

    productNameL_ = name;
    moneyL_ = money;
    realMoneyL_ = real;
    discountL_ = discountLabel;
    billionView_ = bar;
    billionShowL_ = barShow;
    billionBtn_ = barButton;
    couponRow_ = couponRow;
    couponBtn_ = coupon;
    tableView_ = table;
    payBtn_ = pay;
    auto relayout = [weak](double) {
        if (auto self = weak.lock()) self->layoutScene();
    };
    billionViewHOwned_ = std::make_shared<ui::LayoutConstraint>(0, relayout, root);
    tableViewHOwned_ = std::make_shared<ui::LayoutConstraint>(0, relayout, root);
    billionViewH_ = billionViewHOwned_;
    tableViewH_ = tableViewHOwned_;
    layoutScene();
}

void VTPayVC::layoutScene() {
    if (!isViewLoaded()) return;
    auto root = view();
    const double width = root->bounds().size.width;
    const double height = root->bounds().size.height;
    // Within the safe area (the notch's side in landscape) and under the navigation bar.
    const ui::EdgeInsets safe = root->safeAreaInsets();
    double top = safe.top;
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden()) {
        auto bar = nav->navigationBar();
        top = std::max(top, bar->convertRectToView(bar->bounds(), root.get()).maxY());
    }
    const double left = safe.left, inner = std::max(0.0, width - safe.left - safe.right);
    // Landscape: the order on the left, the pay ways and the pay button on the right.
    const bool wide = width > height;
    const double column = wide ? std::floor(inner * 0.45) : inner;
    double y = top + 16;
    if (auto l = productNameL()) l->setFrame({left + 15, y, std::max(0.0, column - 30), 22});
    y += 30;
    if (auto l = realMoneyL()) l->setFrame({left + 15, y, 160, 30});
    if (auto l = discountL()) l->setFrame({left + 175, y, 110, 30});
    y += 34;
    if (auto l = moneyL()) l->setFrame({left + 15, y, 160, 18});
    y += 30;
    const double barHeight = billionViewHOwned_ ? billionViewHOwned_->constant() : 0;
    if (auto bar = billionView_.lock()) bar->setFrame({left, y, column, barHeight});
    if (auto b = billionBtn()) b->setFrame({column - 60, (kBillionBarHeight - 22) / 2, 44, 22});
    y += barHeight;
    if (auto row = couponRow_.lock()) row->setFrame({left, y, column, 44});
    if (auto b = couponBtn()) b->setFrame({column - 175, 0, 160, 44});
    y += 52;
    // The pay button keeps the foot of the screen; the pay ways fill what lies above it and
    // scroll when they do not fit.
    const double waysX = wide ? left + column + 8 : left, waysWidth = wide ? inner - column - 8 : inner;
    const double waysY = wide ? top + 8 : y;
    const double payY = std::max(waysY, height - safe.bottom - 16 - 44);
    const double rows = tableViewHOwned_ ? tableViewHOwned_->constant() : 0;
    const double room = std::max(0.0, payY - 8 - waysY);
    if (auto t = tableView()) {
        t->setFrame({waysX, waysY, waysWidth, std::min(rows, room)});
        t->setScrollEnabled(rows > room);
    }
    if (auto p = payBtn()) p->setFrame({waysX + 30, payY, std::max(0.0, waysWidth - 60), 44});
}

void VTPayVC::viewDidLoad() {
    VTBaseVC::viewDidLoad();
    dataSource_ = Value::array();
    SetBarTitleViewWithTitle("充值中心", VTColor::sdkImageNamed("vor_pay_titleIcon"));
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    if (auto table = tableView()) {
        table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
        table->setTableDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
        table->registerNib("VTPayCell", "VTPayCell");
        table->setRowHeight(kRowHeight);
    }
    discount_ = 1;
    billionDiscount_ = 1;
    paymentGuard_.setTimeoutHandler([weak = weakSelf<VTPayVC>()] {
        if (auto self = weak.lock()) self->paymentGuardLapsed();
    });
    initUI();
    loadData();
}

void VTPayVC::initUI() {
    // The open order is another's once this screen's ended: its amounts are not this
    // screen's to work out.
    if (!ownsOpenOrder()) return;
    auto& o = order();
    if (auto l = productNameL()) l->setText(o.productName);
    o.realMoney = discounted(o.aliPayMoney, discount_, o.aliPayMoney);
    showFullPrice(moneyL(), yuanText(o.aliPayMoney), yuanText(o.realMoney));
    if (auto l = realMoneyL()) l->setText(yuanText(o.realMoney));
    if (auto l = discountL()) l->setText(discountText(discount_));
}

// ---- pay ways

void VTPayVC::loadData() {
    ui::HUD::showLoadingAddedTo(view());
    auto s = ShareVale::sharedInstance();
    Value body = Value::dictionary();
    foundation::setIfPresent(body, "zz", s->userName());
    foundation::setIfPresent(body, "z", s->appID());
    foundation::setIfPresent(body, "b", s->gameID());
    foundation::setIfPresent(body, "bb", s->chanelid());
    auto weak = weakSelf<VTPayVC>();
    NetWorkManager::sharedInstance()->PostCouponURL(
        endpoint::payBillionGetPayWayios, body,
        [weak](const Value& reply) {
            foundation::log(foundation::LogLevel::Info, "VTPay", "结果 = " + reply.description());
            if (auto self = weak.lock()) self->applyPayWays(reply);
        },
        [weak](const net::URLError&) {
            auto self = weak.lock();
            if (!self) return;
            ui::HUD::hideLoadingForView(self->view());
            self->showMessage(std::string("服务器错误"));
        });
}

void VTPayVC::applyPayWays(const Value& reply) {
    ui::HUD::hideLoadingForView(view());
    // The reply of a pay centre left before it came changes nothing.
    if (!ownsOpenOrder()) return;
    if (!replyCodeIs(reply["code"], 1)) {
        showMessage(reply["msg"]);
        return;
    }
    if (!reply["data"].isArray()) {
        showMessage(std::string("数据格式错误"));
        return;
    }
    dataSource_ = reply["data"];
    djq_ = balanceText(reply["djq"], "djq");
    ptb_ = balanceText(reply["ttb"], "ttb");
    xin_ = balanceText(reply["starcoin"], "starcoin");
    // A factor outside (0, 1], or one that leaves nothing to pay, is not applied: the plain
    // discount charges the full price, and the subsidy is not offered.
    const std::string& price = order().aliPayMoney;
    const auto plain = discountFactor(reply["discount"], price);
    const auto subsidy = discountFactor(reply["b_discount"], price);
    if (!plain || !subsidy)
        foundation::log(foundation::LogLevel::Warning, "VTPay",
                        "a discount outside (0, 1] or below a fen is not applied");
    discount_ = plain.value_or(1);
    // A subsidy whose bar would offer nothing (a factor of 1, or one that takes less than
    // half a percent off) is not offered either: switched on for the first row, it would
    // take the player's vouchers away for nothing.
    const std::string offer = offerText(subsidy.value_or(1));
    const bool billion = reply["billion"].boolValue() && subsidy && !offer.empty();
    if (auto h = billionViewH()) h->setConstant(billion ? kBillionBarHeight : 0);
    billionDiscount_ = billion ? *subsidy : 1;
    isBillionSupportCoupon_ = reply["coupon"].boolValue();
    if (auto l = billionShowL()) l->setText(billion ? offer : "");
    auto table = tableView();
    if (table) table->reloadData();
    if (auto h = tableViewH()) h->setConstant(static_cast<double>(dataSource_.count()) * kRowHeight);
    initUI();
    // Nothing to pay with: the player is told, not left before an empty table.
    if (dataSource_.count() == 0) showMessage(std::string(kNoPayWayMessage));
    auto weak = weakSelf<VTPayVC>();
    foundation::RunLoop::main().post([weak, billion] {
        if (auto self = weak.lock()) self->selectFirstRow(billion);
    });
}

namespace {

// The pay way a pay-way row names; the server's number is kept as it is.
VTPayVC::PayWay payWayOf(const Value& row) {
    return static_cast<VTPayVC::PayWay>(static_cast<unsigned long>(row["z"].integerValue()));
}

}  // namespace

void VTPayVC::selectFirstRow(bool billion) {
    // An empty list selects and applies nothing: the pay button then does nothing.
    if (dataSource_.count() == 0) return;
    selectedIndex_ = 0;
    if (auto table = tableView()) table->selectRowAtIndexPath(ui::IndexPath{0, 0}, true, ui::TableViewScrollPosition::None);
    const Value& first = dataSource_.at(0);
    setPayViewWithPayStyle(payWayOf(first), first["c"].boolValue());
    if (billion) doBillionBtnClick();
}

const Value& VTPayVC::selectedRow() const {
    if (selectedIndex_ < 0 || static_cast<std::size_t>(selectedIndex_) >= dataSource_.count()) return Value::nil();
    return dataSource_.at(static_cast<std::size_t>(selectedIndex_));
}

bool VTPayVC::selectedRowSupportsBillion() const { return supportsBillion(selectedRow()); }

void VTPayVC::setCouponTitle(const std::string& title, const std::string& hexColour) {
    auto b = couponBtn();
    if (!b) return;
    b->setTitle(title);
    b->setTitleColor(hex(hexColour));
}

void VTPayVC::setPayViewWithPayStyle(PayWay style, bool isSupprotBillion) {
    if (!ownsOpenOrder()) return;
    auto& o = order();
    payStyle_ = style;
    auto billion = billionBtn();
    if (!isSupprotBillion && billion && billion->isSelected()) {
        showMessage(std::string("该支付不支持百亿补贴"));
        billion->setSelected(false);
    }
    if (billion && billion->isSelected() && isSupprotBillion) {
        finalDiscount_ = billionDiscount_;
        if (isBillionSupportCoupon_) {
            isShowCoupon_ = true;
        } else {
            isShowCoupon_ = false;
            setCouponTitle(kCouponBlocked, "#969696");
            o.cid = Value();
            o.afterCouponMoney = o.aliPayMoney;
        }
    } else {
        isShowCoupon_ = true;
        finalDiscount_ = discount_;
    }
    auto coupon = couponBtn();
    if (o.cid.isNil() && isShowCoupon_ && coupon && coupon->titleForState(ui::ControlStateNormal) == kCouponBlocked)
        setCouponTitle(kCouponTitle, "#6137E7");

    o.realMoney = discounted(o.afterCouponMoney, finalDiscount_, o.aliPayMoney);
    if (auto l = realMoneyL()) l->setText(amountDueText());
    showDiscounts();
}

void VTPayVC::showDiscounts() {
    const auto& o = order();
    // The full price as the payment sends it too: whole coins rounded up for the coins.
    showFullPrice(moneyL(), payStyle_ == PayWay::Coins ? coinsText(o.aliPayMoney) + "平台币" : yuanText(o.aliPayMoney),
                  amountDueText());
    if (auto l = discountL()) l->setText(discountText(chargedShare(payStyle_, o.afterCouponMoney, o.realMoney)));
    // The subsidy's offer on this pay way, on the amount it applies to.
    const std::string& base = isBillionSupportCoupon_ ? o.afterCouponMoney : o.aliPayMoney;
    const double share = chargedShare(payStyle_, base, discounted(base, billionDiscount_, o.aliPayMoney));
    if (auto l = billionShowL()) l->setText(offerText(share));
}

// ---- table

long VTPayVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource_.count()); }

std::shared_ptr<ui::TableViewCell> VTPayVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VTPayCell>(tableView.dequeueReusableCell("VTPayCell", indexPath));
    if (!cell) return ui::make<ui::TableViewCell>();
    const Value& row = dataSource_.at(static_cast<std::size_t>(std::max(0L, indexPath.row)));
    cell->setDic(row);
    if (auto balance = cell->moneyL()) {
        switch (payWayOf(row)) {
            case PayWay::Coins: balance->setText("（余额:" + ptb_ + "平台币）"); break;
            case PayWay::Voucher: balance->setText("（余额:" + djq_ + "元）"); break;
            case PayWay::Stars: balance->setText("（余额:" + xin_ + "元）"); break;
            default: break;
        }
    }
    if (auto line = cell->line()) line->setHidden(indexPath.row + 1 == static_cast<long>(dataSource_.count()));
    return cell;
}

void VTPayVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataSource_.count()) return;
    selectedIndex_ = indexPath.row;
    const Value& row = selectedRow();
    setPayViewWithPayStyle(payWayOf(row), row["c"].boolValue());
}

// ---- subsidy and vouchers

void VTPayVC::doBillionBtnClick() {
    auto billion = billionBtn();
    if (!billion || !selectedRowSupportsBillion()) {
        showMessage(std::string("当前支付不支持百亿补贴"));
        return;
    }
    billion->setSelected(!billion->isSelected());
    const Value& row = selectedRow();
    setPayViewWithPayStyle(payWayOf(row), row["c"].boolValue());
}

void VTPayVC::goToCoupons() {
    if (!isShowCoupon_) {
        showMessage(std::string("百亿补贴不支持抵扣券"));
        return;
    }
    auto billion = billionBtn();
    finalDiscount_ = billion && billion->isSelected() && selectedRowSupportsBillion() ? billionDiscount_ : discount_;
    auto picker = std::dynamic_pointer_cast<VTCouponsVC>(VTScenes::instantiateViewController(VTScenes::kPayVC, "VTCouponsVC"));
    if (!picker) return;
    picker->setMoney(order().aliPayMoney);
    auto weak = weakSelf<VTPayVC>();
    picker->setCouponsBlock([weak](const std::shared_ptr<VTCouponsModel>& coupon) {
        if (auto self = weak.lock()) self->chooseCoupon(coupon);
    });
    picker->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    picker->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    presentViewController(picker, true);
}

void VTPayVC::chooseCoupon(const std::shared_ptr<VTCouponsModel>& coupon) {
    if (!coupon || !coupon->isUsable() || !ownsOpenOrder()) return;
    auto& o = order();
    o.cid = Value(coupon->cid);
    setCouponTitle("满" + foundation::money::figure(coupon->pay_money, "pay_money") + "减" +
                       foundation::money::figure(coupon->coupon_money, "coupon_money"),
                   "#6137E7");
    o.afterCouponMoney =
        boundedAmount(URLEncode::calculateMoney(o.aliPayMoney, coupon->coupon_money, "-"), o.aliPayMoney);
    o.realMoney = discounted(o.afterCouponMoney, finalDiscount_, o.aliPayMoney);
    if (auto l = realMoneyL()) l->setText(amountDueText());
    showDiscounts();
}

std::string VTPayVC::amountDueText() const {
    const std::string& due = order().realMoney;
    switch (payStyle_) {
        case PayWay::Coins: return coinsText(due) + "平台币";
        case PayWay::Voucher:
        case PayWay::Stars: return yuanUpText(due) + "元";
        default: return yuanText(due);
    }
}

// ---- paying

void VTPayVC::doPay() {
    // A payment under way holds the button off; nothing is sent twice.
    if (auto b = payBtn(); b && !b->isEnabled()) return;
    // A pay centre whose order ended (one the player left, tapped as it slides away) pays
    // nothing: every payment carries the open order's texts and amounts, which are another
    // order's or none by now, and its answer would reach no one.
    if (!ownsOpenOrder()) {
        popAction();
        return;
    }
    switch (payStyle_) {
        case PayWay::Coins: goToPtbPay(); break;
        case PayWay::Voucher: goToDjqPay(); break;
        case PayWay::Alipay: goToAlipayAppPayWithUrl(endpoint::alipayappBillionApppay); break;
        case PayWay::WechatPay: goToGFWxPayWithUrl(endpoint::wxh5BillionH5pay); break;
        case PayWay::Stars: goToXinPay(); break;
        case PayWay::AlipayOther: goToAlipayAppPayWithUrl(endpoint::alipayappotherBillionApppay); break;
        case PayWay::WechatPayOther: goToGFWxPayWithUrl(endpoint::wxh5otherBillionH5pay); break;
        default: break;
    }
}

namespace {

// The order's keys as every payment sends them; the caller sets money and realMoney.
VTPayAPI::PayOrder payOrder(const VTPayVC& vc) {
    auto& o = PayCentreOrder::shared();
    VTPayAPI::PayOrder p;
    p.cid = o.cid;
    auto billion = vc.billionBtn();
    p.sb = Value(billion && billion->isSelected() ? "1" : "0");
    p.discount = Value(format("%.2f", vc.finalDiscount()));
    p.roleId = Value(o.roleid);
    p.serverId = Value(o.ServiceID);
    p.productName = Value(o.productName);
    p.productDesc = Value(o.productDesc);
    p.cpExtend = Value(o.cpExtend);
    return p;
}

}  // namespace

// A payment request goes out: the pay button and the back arrow are off until its answer.
// One payment at a time (the pay button stays off until the answer), so the ticket kept is
// the one out. The transport ends every request, with its answer or a failure, and the
// payment's blocks then run, whatever the login did meanwhile: until they do, the payment
// may still succeed, so the back arrow stays off past the guard's time-out rather than let
// the player leave an order that is then paid with nobody told. A screen that goes anyway
// (the app's restart after a logout) leaves its order waiting for the answer.
void VTPayVC::paymentSent() {
    if (auto b = payBtn()) b->setEnabled(false);
    paymentOut_ = true;
    paymentTicket_ = paymentGuard_.begin({backButton()});
    if (ownsOpenOrder()) order().paymentSent(amountDueText());
}

void VTPayVC::paymentAnswered() {
    paymentOut_ = false;
    if (ownsOpenOrder()) order().paymentAnswered();
    paymentGuard_.end(paymentTicket_);
}

void VTPayVC::paymentGuardLapsed() {
    if (!paymentOut_) return;
    paymentTicket_ = paymentGuard_.begin({backButton()});
}

std::shared_ptr<ui::Button> VTPayVC::backButton() {
    const auto& item = navigationItem().leftBarButtonItem();
    if (!item || !item->customView) return nullptr;
    for (const auto& sub : item->customView->subviews())
        if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) return button;
    return nullptr;
}

namespace {

// A payment's answer for an order whose screen is gone: the order, closed while it was out,
// reports it.
void settleWithoutScreen(unsigned long serial, bool paid, const Value& message, const Value& code = Value()) {
    PayCentreOrder::shared().settleClosed(serial, paid, message, code);
}

}  // namespace

void VTPayVC::balancePaid(const Value& message) {
    paymentAnswered();
    if (!ownsOpenOrder()) {
        settleWithoutScreen(orderSerial_, true, message);
        return;
    }
    order().reportSuccess(message);
    popAction();
}

// The screen stays open for another try; the refusal is what the order reports if the
// player leaves without paying.
void VTPayVC::balanceRefused(const Value& message, const Value& code) {
    paymentAnswered();
    if (!ownsOpenOrder()) {
        settleWithoutScreen(orderSerial_, false, message, code);
        return;
    }
    showMessage(message);
    if (auto b = payBtn()) b->setEnabled(true);
    order().refuse(message, code);
}

void VTPayVC::goToPtbPay() {
    paymentSent();
    auto& o = order();
    VTPayAPI::PayOrder p = payOrder(*this);
    p.money = Value(coinsText(o.aliPayMoney));
    p.realMoney = Value(coinsText(o.realMoney));
    p.orderNumber = Value(URLEncode::getOrderNumber());
    auto weak = weakSelf<VTPayVC>();
    const unsigned long serial = orderSerial_;
    VTPayAPI::doPtbPayWithMoney(
        p,
        [weak, serial](const std::shared_ptr<PtbPay>& paid) {
            const Value message = paid ? paid->mesage() : Value();
            if (auto self = weak.lock()) self->balancePaid(message);
            else settleWithoutScreen(serial, true, message);
        },
        [weak, serial](const Value& message, const Value& code) {
            if (auto self = weak.lock()) self->balanceRefused(message, code);
            else settleWithoutScreen(serial, false, message, code);
        });
}

// The cash-voucher and star-coin payments: the order money as it is, the amount due
// rounded up to whole yuan.
void VTPayVC::payFromBalance(BalancePayment payment) {
    paymentSent();
    auto& o = order();
    VTPayAPI::PayOrder p = payOrder(*this);
    p.money = Value(o.aliPayMoney);
    p.realMoney = Value(yuanUpText(o.realMoney));
    auto weak = weakSelf<VTPayVC>();
    const unsigned long serial = orderSerial_;
    payment(
        p,
        [weak, serial](const std::shared_ptr<DiscountPayWay>& paid) {
            const Value message = paid ? paid->mesage() : Value();
            if (auto self = weak.lock()) self->balancePaid(message);
            else settleWithoutScreen(serial, true, message);
        },
        [weak, serial](const Value& message, const Value& code) {
            if (auto self = weak.lock()) self->balanceRefused(message, code);
            else settleWithoutScreen(serial, false, message, code);
        });
}

void VTPayVC::goToDjqPay() { payFromBalance(&VTPayAPI::doDjqPayWithMoney); }

void VTPayVC::goToXinPay() { payFromBalance(&VTPayAPI::doStarsPayWithMoney); }

namespace {

bool isFreeOrder(const Value& message) {
    return message.isString() && message.asString() == VTPayAPI::kFreeOrderCode;
}

// What an Alipay or WeChat order's answer means for an order whose screen is gone: a
// refusal is "无法通知服务器" as on the screen, "11" a free payment, and a placed order
// is a payment nobody made.
void outsideOrderWithoutScreen(unsigned long serial, bool placed, const Value& message) {
    if (placed) settleWithoutScreen(serial, false, Value(VTPayAPI::kPayFailedMessage), Value("1"));
    else if (isFreeOrder(message)) settleWithoutScreen(serial, true, Value("支付成功"));
    else settleWithoutScreen(serial, false, Value("无法通知服务器"), Value("3"));
}

}  // namespace

// An Alipay or WeChat order the server did not make: "11" means nothing is owed.
void VTPayVC::orderRefused(const Value& message) {
    paymentAnswered();
    if (!ownsOpenOrder()) {
        outsideOrderWithoutScreen(orderSerial_, false, message);
        return;
    }
    if (auto b = payBtn()) b->setEnabled(true);
    if (isFreeOrder(message)) {
        payWithFree();
        return;
    }
    showMessage(message);
    order().refuse(Value("无法通知服务器"), Value("3"));
}

// A WeChat order whose pay page is no web address: nothing is loaded, the order is
// refused as a failed payment and the player may choose again.
void VTPayVC::payPageRefused() {
    if (auto b = payBtn()) b->setEnabled(true);
    showMessage(std::string(VTPayAPI::kPayFailedMessage));
    if (ownsOpenOrder()) order().refuse(Value(VTPayAPI::kPayFailedMessage), Value("1"));
}

// The Alipay and WeChat orders take one path: the pay button goes off, the order gets a
// number of its own and is posted to `path`; a refusal comes back through orderRefused.
// What differs is the server call and what is done with the placed order.
template <class Placed>
void VTPayVC::placeOutsideOrder(const std::string& path, OutsideOrder<Placed> place, OrderPlaced<Placed> placed) {
    paymentSent();
    auto& o = order();
    VTPayAPI::PayOrder p = payOrder(*this);
    p.money = Value(o.aliPayMoney);
    p.realMoney = Value(o.realMoney);
    p.orderNumber = Value(URLEncode::getOrderNumber());
    p.url = Value(path);
    auto weak = weakSelf<VTPayVC>();
    const unsigned long serial = orderSerial_;
    // The user paying, whatever the login does before the payment ends.
    const Value user = ShareVale::sharedInstance()->userName();
    place(
        p,
        [weak, serial, user, placed = std::move(placed)](const std::shared_ptr<Placed>& reply) {
            // The server now answers the result poll for this payment.
            PayResultPoll::paymentPlacedFor(user);
            auto self = weak.lock();
            if (self) self->paymentAnswered();
            if (self && self->ownsOpenOrder()) {
                self->payingUser_ = user;
                placed(self, reply);
            } else {
                outsideOrderWithoutScreen(serial, true, Value());
            }
        },
        [weak, serial](const Value& message) {
            if (auto self = weak.lock())
                self->orderRefused(message);
            else
                outsideOrderWithoutScreen(serial, false, message);
        });
}

void VTPayVC::goToAlipayAppPayWithUrl(const std::string& path) {
    placeOutsideOrder<AlipayInfo>(
        path, &VTPayAPI::doAlipayAppPayWithMoney,
        [](const std::shared_ptr<VTPayVC>& self, const std::shared_ptr<AlipayInfo>& info) {
            // The pay button stays off: the notice ends this payment.
            order().handOver(self->payingUser_, "充值成功", PayCentreOrder::HandedTo::PaymentApp);
            std::weak_ptr<VTPayVC> weak = self;
            const unsigned long serial = self->orderSerial_;
            PayHandOver::shared()->payWithAlipay(
                info, [weak, serial](const std::string& message, const std::optional<PayError>& error) {
                    if (auto vc = weak.lock(); vc && vc->ownsOpenOrder()) {
                        vc->alipayReturned(message, error);
                        return;
                    }
                    // The order's screen went meanwhile: the word goes to the order.
                    PayCentreOrder::shared().paymentAppReturned(serial, !error, message);
                });
        });
}

void VTPayVC::goToGFWxPayWithUrl(const std::string& path) {
    placeOutsideOrder<NotifyServer>(
        path, &VTPayAPI::doWxPayWithMoney,
        [](const std::shared_ptr<VTPayVC>& self, const std::shared_ptr<NotifyServer>& page) {
            const std::string url = page ? page->url().stringValue() : std::string();
            if (!isWebAddress(url)) {
                self->payPageRefused();
                return;
            }
            order().handOver(self->payingUser_, "支付成功", PayCentreOrder::HandedTo::PayPage);
            PayHandOver::shared()->showWxPayPage(self, url);
        });
}

void VTPayVC::payWithFree() {
    if (ownsOpenOrder()) order().holdSuccess(Value("支付成功"));
    showNoticeWithStatus("支付成功", "支付成功", std::nullopt);
}

// The payment app's word on the Alipay payment. A cancel or a failure ends it as the app
// says. "Paid" comes through a return URL that names no order and that any app can open:
// the notice waits in "支付中..." holding a failure, and the server's result poll turns it
// to "充值成功" once the server has the payment, as for WeChat.
void VTPayVC::alipayReturned(const std::string& message, const std::optional<PayError>& error) {
    if (!ownsOpenOrder()) return;
    if (error) {
        // The outcome the order holds, however its screen then goes.
        order().refuse(Value(message), Value("1"));
        showNoticeWithStatus(message, message, error);
        return;
    }
    // The word names no order: it may be for an earlier order with the payment app too.
    order().paymentAppSaysPaid(true);
    awaitServersWord(message);
}

void VTPayVC::awaitServersWord(const std::string& paidStatus) {
    pollPaidStatus_ = paidStatus;
    // The server has the word on the order again (a "paid" may follow a cancel that was
    // not this payment's), however the screen then goes.
    if (ownsOpenOrder()) order().awaitServer();
    // Closed before the server's word, the notice leaves the order to the poll; the status it
    // holds is what an unconfirmed payment reports.
    showNoticeWithStatus("支付中...", VTPayAPI::kPaymentUnknownMessage, PayError{"支付失败", 1, Value()});
    loadTimer();
}

// ---- WeChat H5 and the result poll

VTPayVC::~VTPayVC() {
    // A poll still asking goes on for the order (below), or stops.
    auto asking = std::move(poll_);
    // Its notice goes with it: the cover lies on the top window, which outlives the pay
    // centre (the app's restart after a logout keeps the window), and nothing would answer
    // its buttons.
    if (coverView_) coverView_->removeFromSuperview();
    // A pay centre that went away without closing ends its order (which keeps asking the
    // server when its payment is with the payment app or on the pay page).
    if (ownsOpenOrder())
        PayCentreOrder::shared().close(std::move(asking));
    else if (asking)
        asking->stop();
}

void VTPayVC::showWxPayPage(const std::string& url) {
    auto page = ui::makeController<VTWebPayVC>();
    page->setUrl(url);
    page->setIsGFWXH5(true);
    page->setTitle("微信支付");
    auto weak = weakSelf<VTPayVC>();
    page->setWebViewCallBack([weak](const std::shared_ptr<VTWebPayVC>& returned) {
        if (auto self = weak.lock()) self->wxPageReturned(returned);
    });
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void VTPayVC::wxPageReturned(const std::shared_ptr<VTWebPayVC>& page) {
    if (auto b = payBtn()) b->setEnabled(true);
    if (page) {
        if (auto nav = page->navigationController()) {
            if (nav->topViewController() == page) nav->popViewControllerAnimated(true);
        }
    }
    awaitServersWord("支付成功");
}

void VTPayVC::loadTimer() {
    pause();
    Value user = payingUser_;
    if (user.isNothing()) user = ShareVale::sharedInstance()->userName();
    auto weak = weakSelf<VTPayVC>();
    poll_ = PayResultPoll::start(user, [weak](bool paid) {
        if (auto self = weak.lock()) self->pollEnded(paid);
    });
}

void VTPayVC::pause() {
    if (!poll_) return;
    poll_->stop();
    poll_.reset();
}

bool VTPayVC::isPolling() const {
    return poll_ && poll_->isRunning();
}

// The server's word: paid turns the notice to its paid status. The server never says
// "not paid", and the money may still arrive: a payment it never confirmed turns the notice
// to "支付结果未知…" (or, when no request reached the server, "无法连接服务器"), and the
// order holds a failure whose result is not known, never "支付失败".
void VTPayVC::pollEnded(bool paid) {
    if (!ownsOpenOrder()) return;
    if (!paid) {
        const Value unknown(VTPayAPI::kPaymentUnknownMessage);
        order().refuse(unknown, Value("1"));
        foundation::log(foundation::LogLevel::Info, "VTPay", "the server did not confirm the payment; its result is not known");
        const bool heard = poll_ && poll_->heardFromServer();
        showNoticeWithStatus(heard ? VTPayAPI::kPaymentUnknownMessage : kCannotReachServer,
                             VTPayAPI::kPaymentUnknownMessage, PayError{"支付失败", 1, Value()});
        return;
    }
    order().holdSuccess(Value(pollPaidStatus_));
    showNoticeWithStatus(pollPaidStatus_, pollPaidStatus_, std::nullopt);
}

// ---- the result notice

void VTPayVC::showNoticeWithStatus(const std::string& statusText, const std::string& payStatus,
                                   const std::optional<PayError>& error) {
    // A result that arrives after this pay centre's order ended shows nothing.
    if (!ownsOpenOrder()) return;
    if (!coverView_) {
        coverView_ = ui::make<ui::View>(view()->frame());
        coverView_->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.2));
    }
    if (!noticeView_) {
        noticeView_ = Extension::ViewFromXib<VTPayNoticeView>("VTPayNoticeView");
        if (!noticeView_) return;
        auto weak = weakSelf<VTPayVC>();
        noticeView_->setGoToGameBlock([weak](const std::optional<PayError>& e, const std::string& status) {
            if (auto self = weak.lock()) self->closeNotice(e, status, false);
        });
        noticeView_->setGoToApplyBlock([weak](const std::optional<PayError>& e, const std::string& status) {
            if (auto self = weak.lock()) self->closeNotice(e, status, true);
        });
    }
    if (auto l = noticeView_->statusL()) l->setText(statusText);
    noticeView_->setPayStatus(payStatus);
    noticeView_->setPayError(error);
    const ui::Rect bounds = view()->bounds();
    noticeView_->setCenter({bounds.size.width / 2, bounds.size.height / 2});
    coverView_->addSubview(noticeView_);
    if (auto window = HOBWindowManager::topWindow()) window->addSubview(coverView_);
}

void VTPayVC::closeNotice(const std::optional<PayError>& error, const std::string& status, bool apply) {
    if (coverView_) coverView_->removeFromSuperview();
    // What the notice holds is the outcome the order reports as the pay centre closes;
    // while the server is still asked ("支付中..."), the order waits for its word.
    if (ownsOpenOrder() && !isPolling()) {
        if (error) order().refuse(Value(status), Value("1"));
        else order().holdSuccess(Value(status));
    }
    popAction();
    if (apply) PayLinks::openRebatePage(ShareVale::sharedInstance()->chanelid());
}

// ---- closing

void VTPayVC::popAction() {
    // The way out is off while a payment request is out: its answer settles the order.
    if (ownsOpenOrder() && paymentGuard_.busy()) return;
    // A poll still asking goes on for the order (PayCentreOrder::close), or stops.
    auto asking = std::move(poll_);
    hiddenLeftBtn();
    if (isViewLoaded()) ui::HUD::hideLoadingForView(view());
    if (!ShareVale::sharedInstance()->isHideSuspend()) PayFloatButton::show();
    const bool ownOrder = ownsOpenOrder();
    auto nav = navigationController();
    const bool alone = nav && nav->viewControllers().size() == 1;
    // The screen leaves before the order reports, so that an outcome block that opens a
    // new order finds no pay centre up.
    VTBaseVC::popAction();
    // With the voucher picker over the pay centre (opened while a payment was out, or still
    // fading out), that dismissal took only the picker, or nothing while it was leaving:
    // the pay centre goes too, rather than stay up with no way back.
    if (alone && !nav->isBeingDismissed())
        if (auto presenter = nav->presentingViewController()) presenter->dismissViewControllerAnimated(true);
    if (ownOrder)
        order().close(std::move(asking));
    else if (asking)
        asking->stop();
}

// ---- toasts on the pay centre's view

void VTPayVC::showMessage(const std::string& text) { HOBMessage::showMessage(text, view()); }

// A server's message on a failure: the SDK's failure text when it carries none.
void VTPayVC::showMessage(const Value& text) { HOBMessage::showFailure(text, view()); }

}  // namespace channel
