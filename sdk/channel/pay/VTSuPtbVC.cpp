/*
 * The platform-coin recharge screen builds its views in code and keeps only weak references to
 * them. On load it selects the first preset and Alipay, then asks for the balance. doPay settles
 * money_ from the chosen preset or the typed text, holds the pay button through payGuard_, and
 * places an Alipay or WeChat order. Each order ends in orderAnswered or orderRefused. An Alipay
 * payment reported paid waits on the result poll before anything is told, while WeChat goes to the
 * web pay page. Both paths end by refreshing the balance through paySuccess and doCheckPtb.
 */
#include "sdk/channel/pay/VTSuPtbVC.h"

#include "platform/foundation/MoneyText.h"
#include "platform/foundation/PresentKeys.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/HUD.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/NetWorkManager.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/WebAddress.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/VTExtension.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/pay/PayResultPoll.h"
#include "sdk/channel/pay/VTPayAPI.h"
#include "sdk/channel/pay/VTPayPlug.h"
#include "sdk/channel/pay/VTWebPayVC.h"

namespace channel {
namespace {

using foundation::Value;

// Outlines the chosen preset and also colours the pay button's background image.
constexpr const char* kChosenBorder = "#6137E7";
constexpr const char* kMarkOn = "vor_pay_btnSelectedBg.png";
constexpr const char* kMarkOff = "vor_pay_btnNormalBg.png";

ui::Color chosenBorder() { return KQExtention::colorWithHexString(kChosenBorder); }
ui::Color plainBorder() { return ui::Color::rgb255(220, 220, 220); }

// A null button is skipped, so callers can pass an expired priceBtn() or an empty view lookup.
void setBorder(const std::shared_ptr<ui::Button>& button, ui::Color colour) {
    if (button) button->layer().setBorderColor(colour);
}

std::shared_ptr<ui::Label> ptbLabel(ui::Rect frame, double size, ui::Color colour) {
    auto l = ui::make<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(colour);
    return l;
}

}  // namespace

// Format is checked first and the normalised text comes second, so money::text only sees figures
// isAmount accepted.
std::optional<std::string> VTSuPtbVC::typedAmount(const std::string& typed) {
    if (!foundation::money::isAmount(typed)) return std::nullopt;
    // The figure as money: its whole part without leading zeros, at most two decimals (a
    // fen's zeros past them dropped).
    std::string amount = foundation::money::text(typed).value_or("");
    // A zero such as "0" or "0.00" has no digit from 1 to 9 and is refused, so a purchase always
    // asks for more than nothing.
    if (amount.find_first_of("123456789") == std::string::npos) return std::nullopt;
    // "25" becomes "25.0", while "10.25" already has its point and is returned unchanged.
    if (amount.find('.') == std::string::npos) amount += ".0";
    return amount;
}

// ---- the scene

void VTSuPtbVC::loadView() {
    // Every frame is absolute, and only the widths follow the screen width.
    const ui::Rect screen = ui::Screen::main().bounds();
    const double width = screen.size.width;
    auto root = ui::make<ui::View>(screen);
    root->setBackgroundColor(ui::Color::rgb255(245, 245, 245));

    auto icon = ui::make<ui::ImageView>(ui::Rect{15, 80, 50, 50});
    Extension::setLayerCornerRadius(*icon, 25);
    auto name = ptbLabel({75, 82, width - 90, 22}, 16, ui::Color::black());
    auto balance = ptbLabel({75, 106, width - 90, 20}, 14, ui::Color::rgb255(200, 52, 40));
    root->addSubview(icon);
    root->addSubview(name);
    root->addSubview(balance);

    auto weak = weakSelf<VTSuPtbVC>();
    auto moneyView = ui::make<ui::View>(ui::Rect{15, 145, width - 30, 170});
    moneyView->setBackgroundColor(ui::Color::whiteColor());
    auto prices = ui::make<ui::View>(ui::Rect{10, 10, width - 50, 100});
    const char* titles[] = {"10元", "30元", "50元", "100元", "500元", "1000元"};
    // There are three columns with two 10-point gaps in a 20-point-inset row. For example, a width
    // of 375 gives (375 - 70) / 3 ≈ 101.7, and button 4 sits at x ≈ 111.7, y = 55.
    const double cell = (width - 50 - 20) / 3;
    for (int i = 0; i < 6; ++i) {
        auto b = ui::make<ui::Button>(ui::Rect{(cell + 10) * (i % 3), 55.0 * (i / 3), cell, 45});
        // Tags 10 to 15 tie each button to pricesArr_ by tag - kFirstPriceTag, which both
        // doSelectedPriceBtn and doPay rely on.
        b->setTag(kFirstPriceTag + i);
        b->setTitle(titles[i]);
        b->setTitleColor(ui::Color::black());
        b->layer().setBorderWidth(1);
        b->layer().setCornerRadius(5);
        b->addTarget(
            [weak](ui::Control& c) {
                auto self = weak.lock();
                if (!self) return;
                self->doSelectedPriceBtn(std::dynamic_pointer_cast<ui::Button>(c.shared_from_this()));
            },
            ui::ControlEventTouchUpInside);
        prices->addSubview(b);
    }
    auto field = ui::make<ui::TextField>(ui::Rect{10, 120, width - 50, 40});
    field->setPlaceholder("其他金额");
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    moneyView->addSubview(prices);
    moneyView->addSubview(field);
    root->addSubview(moneyView);

    // The lambda captures width, root and weak by reference, which only holds because it runs
    // within loadView. Its outputs are weak members, so the row views stay owned by root.
    auto payRow = [&](double y, const std::string& title, std::weak_ptr<ui::View>& rowOut,
                      std::weak_ptr<ui::Button>& buttonOut, std::weak_ptr<ui::ImageView>& markOut) {
        auto row = ui::make<ui::View>(ui::Rect{15, y, width - 30, 50});
        row->setBackgroundColor(ui::Color::whiteColor());
        auto button = ui::make<ui::Button>(ui::Rect{0, 0, width - 30, 50});
        button->setTitle(title);
        button->setTitleColor(ui::Color::black());
        auto mark = ui::make<ui::ImageView>(ui::Rect{width - 30 - 40, 15, 20, 20});
        button->addTarget(
            [weak](ui::Control& c) {
                auto self = weak.lock();
                if (!self) return;
                self->payTypeBtnClick(std::dynamic_pointer_cast<ui::Button>(c.shared_from_this()));
            },
            ui::ControlEventTouchUpInside);
        row->addSubview(button);
        row->addSubview(mark);
        root->addSubview(row);
        rowOut = row;
        buttonOut = button;
        markOut = mark;
    };
    // The Alipay row is at y 330 and the WeChat row at y 390, and each stores its row, button and
    // mark in the matching members.
    payRow(330, "支付宝支付", aliView_, alipayBtn_, alipayIcon_);
    payRow(390, "微信支付", wxView_, wxBtn_, wxIcon_);

    auto pay = ui::make<ui::Button>(ui::Rect{30, 470, width - 60, 44});
    pay->setTitle("立即充值");
    pay->setTitleColor(ui::Color::whiteColor());
    pay->setBackgroundImage(VTColor::imageWithColor(chosenBorder()), ui::ControlStateNormal);
    Extension::setLayerCornerRadius(*pay, 22);
    pay->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->doPay();
        },
        ui::ControlEventTouchUpInside);
    root->addSubview(pay);
    setView(root);

    // These are weak, so the view hierarchy owns the views and each accessor returns null once the
    // view is gone. Every use therefore checks the result.
    iconView_ = icon;
    nameL_ = name;
    ptbL_ = balance;
    moneyView_ = moneyView;
    priceView_ = prices;
    priceF_ = field;
    payBtn_ = pay;
}

// _initUI needs the outlets loadView stored. paySuccess only posts the balance request to a later
// main-queue turn.
void VTSuPtbVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("平台币充值");
    _initUI();
    paySuccess();
}

void VTSuPtbVC::_initUI() {
    // The first preset is outlined as chosen to match money_ = "10" and priceBtn_ set below. The
    // other five get the plain border.
    if (auto prices = priceView()) {
        for (long tag = kFirstPriceTag; tag < kFirstPriceTag + 6; ++tag) {
            auto b = std::dynamic_pointer_cast<ui::Button>(prices->viewWithTag(tag));
            setBorder(b, tag == kFirstPriceTag ? chosenBorder() : plainBorder());
        }
    }
    // The controller is its own field delegate, obtained through shared_from_this since it derives
    // from TextFieldDelegate.
    if (auto field = priceF()) field->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    VTExtension::setGameIconWithUrlStr(iconView(), dataDic_["avatar"].stringValue(), "vt_noPic.png");
    if (auto l = nameL()) l->setText(ShareVale::sharedInstance()->userName().stringValue());
    if (auto l = ptbL()) l->setText(dataDic_["money"].stringValue());
    // Alipay starts selected. nowBtn_ is what doPay compares with alipayBtn() to pick the route.
    nowBtn_ = alipayBtn_;
    if (auto b = alipayBtn()) b->setSelected(true);
    if (auto mark = alipayIcon()) mark->setImage(VTColor::sdkImageNamed(kMarkOn));
    if (auto mark = wxIcon()) mark->setImage(VTColor::sdkImageNamed(kMarkOff));
    // The order must match the titles and tags built in loadView.
    pricesArr_ = {"10", "30", "50", "100", "500", "1000"};
    money_ = "10";
    if (auto prices = priceView()) priceBtn_ = std::dynamic_pointer_cast<ui::Button>(prices->viewWithTag(kFirstPriceTag));
}

void VTSuPtbVC::viewWillLayoutSubviews() {
    ui::ViewController::viewWillLayoutSubviews();
    // isLayout_ makes the shadows get applied once, on the first layout pass, after frames are
    // set.
    if (isLayout_) return;
    for (const auto& weakView : {moneyView_, aliView_, wxView_})
        if (auto v = weakView.lock()) Extension::setShadowWithCornerRadius(*v, 5, 5, {0, 0});
    isLayout_ = true;
}

// ---- amounts and pay types

void VTSuPtbVC::doSelectedPriceBtn(const std::shared_ptr<ui::Button>& button) {
    // Picking a preset empties the typed amount, so doPay never mixes the two.
    if (!button) return;
    if (auto field = priceF()) {
        field->resignFirstResponder();
        field->setText("");
    }
    auto previous = priceBtn();
    // Tapping the chosen preset again still clears the field but changes nothing else.
    if (button == previous) return;
    setBorder(button, chosenBorder());
    setBorder(previous, plainBorder());
    priceBtn_ = button;
    // For example, tag 13 gives index 3, so money_ becomes "100". An out-of-range tag leaves
    // money_ as it was.
    const long index = button->tag() - kFirstPriceTag;
    if (index >= 0 && index < static_cast<long>(pricesArr_.size())) money_ = pricesArr_[static_cast<std::size_t>(index)];
}

// Typing drops the preset, and with priceBtn_ empty doPay reads the field instead.
void VTSuPtbVC::textFieldDidBeginEditing(ui::TextField&) {
    setBorder(priceBtn(), plainBorder());
    priceBtn_.reset();
}

bool VTSuPtbVC::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

void VTSuPtbVC::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    ui::ViewController::touchesBegan(touches, event);
    // A tap outside the controls closes the keyboard.
    if (isViewLoaded()) view()->endEditing(true);
}

void VTSuPtbVC::payTypeBtnClick(const std::shared_ptr<ui::Button>& button) {
    auto now = nowBtn();
    // A null button or the already-chosen one is ignored.
    if (!button || button == now) return;
    button->setSelected(true);
    if (now) now->setSelected(false);
    // Any button other than alipayBtn() counts as WeChat, both for the marks here and for the
    // route in doPay.
    const bool alipay = button == alipayBtn();
    if (auto mark = alipayIcon()) mark->setImage(VTColor::sdkImageNamed(alipay ? kMarkOn : kMarkOff));
    if (auto mark = wxIcon()) mark->setImage(VTColor::sdkImageNamed(alipay ? kMarkOff : kMarkOn));
    nowBtn_ = button;
}

// ---- paying

void VTSuPtbVC::doPay() {
    // Editing ends first so the field's text is final before it is read.
    view()->endEditing(true);
    // A preset re-derives money_ from its tag. With no preset, the typed text must pass
    // typedAmount, or a message is shown and nothing is sent.
    auto preset = priceBtn();
    if (preset) {
        const long index = preset->tag() - kFirstPriceTag;
        if (index >= 0 && index < static_cast<long>(pricesArr_.size()))
            money_ = pricesArr_[static_cast<std::size_t>(index)];
    } else {
        const auto amount = typedAmount(priceF() ? priceF()->text() : std::string());
        if (!amount) {
            HOBMessage::showMessage(std::string(kBadAmountText), view());
            return;
        }
        money_ = *amount;
    }
    // One purchase at a time: a second tap before the server's answer (or while the server
    // is asked whether the last one was paid) sends nothing.
    if (isConfirming()) return;
    // An empty ticket means a request is already held, so the tap does nothing. The ticket must
    // reach payGuard_.end, which orderAnswered does.
    const auto ticket = payGuard_.begin({payBtn()});
    if (!ticket) return;
    // The loading HUD is hidden in orderAnswered, on either outcome.
    ui::HUD::showLoadingAddedTo(view());
    if (nowBtn() == alipayBtn()) payByAlipay(ticket);
    else payByWx(ticket);
}

// The Alipay and WeChat orders end alike: the pay button takes taps again and the loading
// HUD goes; a refusal shows the server's text.
void VTSuPtbVC::orderAnswered(ui::RequestGuard::Ticket ticket) {
    // Ending the guard with this ticket lets the pay button take taps again.
    payGuard_.end(ticket);
    ui::HUD::hideLoadingForView(view());
}

void VTSuPtbVC::orderRefused(ui::RequestGuard::Ticket ticket, const Value& message) {
    orderAnswered(ticket);
    showMessage(message);
}

void VTSuPtbVC::payByAlipay(ui::RequestGuard::Ticket ticket) {
    auto weak = weakSelf<VTSuPtbVC>();
    // The user name is read once at order time, so the poll and the placed mark both use the
    // account that ordered.
    const Value user = ShareVale::sharedInstance()->userName();
    VTPayAPI::doBuyPtbByAlipayWithMoney(
        Value(money_),
        [weak, ticket, user](const std::shared_ptr<AlipayInfo>& info) {
            // The server now answers the result poll for this payment.
            PayResultPoll::paymentPlacedFor(user);
            // The poll is marked before the screen check, so it happens even if the screen is
            // already gone.
            auto self = weak.lock();
            if (!self) return;
            // The guard ends as soon as the order arrives. From then on, isConfirming alone keeps
            // a second purchase out while the poll runs.
            self->orderAnswered(ticket);
            auto plug = VTPayPlug::sharedInstance();
            plug->setPayWay(VTPayPlug::kPayWayAlipay);
            plug->setAlipayInfo(info);
            plug->doPay([weak, user](unsigned long, const std::string& message,
                                     const std::optional<PayError>& error) {
                auto screen = weak.lock();
                if (!screen) return;
                // A cancel or a failure is told as the payment app says; "paid" only once
                // the server confirms it.
                if (error)
                    screen->showMessage(Value(message));
                else
                    screen->awaitServersWord(user, message);
            });
        },
        [weak, ticket](const Value& message) {
            if (auto self = weak.lock()) self->orderRefused(ticket, message);
        });
}

// The payment app's word that the coins are paid is the server's to confirm: the screen
// waits ("支付中...", the pay button off) for the result poll, and tells "充值成功" and
// shows the new balance when the server has the payment, "支付结果未知…" when it never says so.
void VTSuPtbVC::awaitServersWord(const Value& user, const std::string& paidMessage) {
    // A running poll is stopped before a new one starts, and poll_ holds at most one.
    if (poll_) poll_->stop();
    // This HUD carries the confirming text and stays until the poll reports.
    ui::HUD::showLoadingAddedTo(view(), kConfirmingText);
    auto weak = weakSelf<VTSuPtbVC>();
    poll_ = PayResultPoll::start(user, [weak, paidMessage](bool paid) {
        auto self = weak.lock();
        if (!self) return;
        // This is read before the reset. If paid is false, heard chooses between kNotConfirmedText
        // (the server answered without the payment) and kCannotReachServer (every request failed).
        const bool heard = self->poll_ && self->poll_->heardFromServer();
        // Clearing poll_ makes isConfirming false, which lets the next purchase through.
        self->poll_.reset();
        ui::HUD::hideLoadingForView(self->view());
        self->showMessage(
            Value(paid ? paidMessage : std::string(heard ? kNotConfirmedText : kCannotReachServer)));
        // The balance as the server has it, either way.
        self->paySuccess();
    });
}

bool VTSuPtbVC::isConfirming() const {
    return poll_ && poll_->isRunning();
}

void VTSuPtbVC::payByWx(ui::RequestGuard::Ticket ticket) {
    auto weak = weakSelf<VTSuPtbVC>();
    const Value user = ShareVale::sharedInstance()->userName();
    VTPayAPI::doBuyPtbByWxWithMoney(
        Value(money_),
        [weak, ticket, user](const std::shared_ptr<NotifyServer>& order) {
            // As with Alipay, the poll is marked before the screen check.
            PayResultPoll::paymentPlacedFor(user);
            auto self = weak.lock();
            if (!self) return;
            self->orderAnswered(ticket);
            const std::string url = order ? order->url().stringValue() : std::string();
            // An empty or non-web URL is told as the API's failure text, and no page is pushed.
            if (!isWebAddress(url)) {
                self->showMessage(Value(VTPayAPI::kPayFailedMessage));
                return;
            }
            auto page = ui::makeController<VTWebPayVC>();
            page->setUrl(url);
            // This flag makes the page's loadUrl use wxPageRequest, which escapes the address and
            // sends the Referer header.
            page->setIsGFWXH5(true);
            page->setTitle("微信支付");
            page->setWebViewCallBack([weak](const std::shared_ptr<VTWebPayVC>& returned) {
                if (returned) {
                    if (auto nav = returned->navigationController()) {
                        // The page is popped only while it is on top, so a page already gone is
                        // not popped again. The balance is refreshed either way.
                        if (nav->topViewController() == returned) nav->popViewControllerAnimated(true);
                    }
                }
                if (auto screen = weak.lock()) screen->paySuccess();
            });
            // Without a navigation controller the page is never shown, which is why the screen is
            // opened inside one.
            if (auto nav = self->navigationController()) nav->pushViewController(page, true);
        },
        [weak, ticket](const Value& message) {
            if (auto self = weak.lock()) self->orderRefused(ticket, message);
        });
}

// ---- the balance

void VTSuPtbVC::paySuccess() {
    auto weak = weakSelf<VTSuPtbVC>();
    // Posting defers doCheckPtb to a later main-queue turn, and the weak capture drops it if the
    // screen is gone by then.
    foundation::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) self->doCheckPtb();
    });
}

void VTSuPtbVC::doCheckPtb() {
    auto share = ShareVale::sharedInstance();
    Value body = Value::dictionary();
    foundation::setIfPresent(body, "z", share->appID());
    foundation::setIfPresent(body, "b", share->userName());
    auto weak = weakSelf<VTSuPtbVC>();
    NetWorkManager::sharedInstance()->PostCouponURL(
        endpoint::ttbpayGetTTB, body,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            // Any reply code other than 1 is ignored silently, so the label keeps its old balance
            // and the refresh block does not run.
            if (!replyCodeIs(reply["z"], 1)) return;
            const Value balance = reply["b"];
            if (auto l = self->ptbL()) l->setText(balance.stringValue());
            // The refresh block runs only after a successful reply, with the same balance the
            // label now shows.
            if (self->doRefreshBlock_) self->doRefreshBlock_(balance);
        },
        nullptr);
}

// The bridge's result texts as they are; a refusal without a text of its own says the
// SDK's failure text.
void VTSuPtbVC::showMessage(const Value& message) { HOBMessage::showFailure(message, view()); }

}  // namespace channel
