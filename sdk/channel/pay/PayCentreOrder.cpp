#include "sdk/channel/pay/PayCentreOrder.h"

#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/MoneyText.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Alert.h"
#include "sdk/channel/pay/PayResultPoll.h"
#include "sdk/channel/pay/VTPayAPI.h"

namespace channel {

namespace {

// What a closed order whose payment the server never confirmed reports: a failure whose
// result is not known (the server never says "not paid", and the money may still arrive).
constexpr const char* kNotConfirmed = VTPayAPI::kPaymentUnknownMessage;

void payLog(const std::string& text) { foundation::log(foundation::LogLevel::Info, "VTPay", text); }

bool isNotConfirmed(const foundation::Value& message) {
    return message.isString() && message.asString() == kNotConfirmed;
}

// The orders an alert names at most, one a line; past them it counts the rest.
constexpr std::size_t kOrdersNamed = 3;
// The characters of a product's name or an order's number that an alert shows at most: a
// longer one is cut with "…", so that the orders named stay within the alert's lines.
constexpr std::size_t kNameCharactersShown = 60;

std::string shownInAlert(const std::string& text) {
    const std::vector<std::size_t> ends = foundation::utf16::graphemeBoundaries(text);
    if (ends.size() <= kNameCharactersShown + 1) return text;
    return text.substr(0, ends[kNameCharactersShown]) + "…";
}

// What the alert says of the orders whose result is not known: the pay centre's own words
// first, where they show whatever the names' length, then which orders (by their names, in
// the order they turned).
std::string notKnownText(const std::vector<std::string>& orders) {
    std::string text = kNotConfirmed;
    for (std::size_t i = 0; i < orders.size() && i < kOrdersNamed; ++i) text += "\n" + orders[i];
    if (orders.size() > kOrdersNamed) text += "\n等 " + std::to_string(orders.size()) + " 笔订单";
    return text;
}

// Orders whose pay centre is gone turned not known (a failure reported before, or an end
// the server never confirmed): the player hears it on screen, in the pay centre's words,
// with the orders named, since another pay centre may show its own notice of another
// order beneath. One alert at a time: a turn while it shows adds its orders to it.
void tellPlayerNotKnown(const std::vector<std::string>& orders) {
    static std::weak_ptr<ui::AlertController> shown;
    static std::vector<std::string> named;
    auto up = shown.lock();
    if (!up || !up->isVisible()) {
        up.reset();
        named.clear();
    }
    // Each order turns not known once: none is named twice.
    named.insert(named.end(), orders.begin(), orders.end());
    if (up) {
        up->setMessage(notKnownText(named));
        return;
    }
    auto alert = ui::AlertController::create("提示", notKnownText(named));
    alert->addAction({"确定", ui::AlertAction::Style::Default, nullptr});
    alert->show();
    shown = alert;
}

}  // namespace

PayCentreOrder& PayCentreOrder::shared() {
    static PayCentreOrder order;
    return order;
}

void PayCentreOrder::reset() {
    for (auto& order : awaiting_)
        if (order.poll) order.poll->stop();
    for (auto& order : handedOverOrders_)
        if (order.recheck) order.recheck->stop();
    const unsigned long serial = serial_;
    *this = PayCentreOrder();
    // Numbers are never given twice: a screen of a forgotten order owns no new one.
    serial_ = serial;
}

bool PayCentreOrder::open(std::string roleid_, std::string serviceID, std::string money, std::string extend,
                          std::string name, std::string desc, Success success, Failed failed) {
    if (open_) return false;
    roleid = std::move(roleid_);
    ServiceID = std::move(serviceID);
    aliPayMoney = std::move(money);
    realMoney = aliPayMoney;
    afterCouponMoney = aliPayMoney;
    cpExtend = std::move(extend);
    productName = std::move(name);
    productDesc = std::move(desc);
    cid = foundation::Value();
    success_ = std::move(success);
    failed_ = std::move(failed);
    open_ = true;
    reported_ = false;
    paymentOut_ = false;
    handedOver_ = false;
    payingUser_ = foundation::Value();
    paidStatus_.clear();
    amountAsked_.clear();
    held_ = Held::None;
    heldMessage_ = heldCode_ = foundation::Value();
    ++serial_;
    return true;
}

void PayCentreOrder::paymentSent(std::string amountAsked) {
    paymentOut_ = open_;
    if (open_) amountAsked_ = std::move(amountAsked);
}

std::string PayCentreOrder::orderName() const {
    std::string name = productName.empty() ? std::string("订单") : shownInAlert(productName);
    name.append(" ");
    // The player knows the order by what was to be paid: the amount after the voucher and
    // the discount, in the pay way's unit, not the list price.
    if (!amountAsked_.empty())
        name.append(amountAsked_);
    else
        name.append(foundation::money::text(aliPayMoney).value_or(aliPayMoney)).append("元");
    if (!cpExtend.empty()) name.append("（订单号 ").append(shownInAlert(cpExtend)).append("）");
    return name;
}

void PayCentreOrder::handOver(foundation::Value userName, std::string paidStatus, HandedTo to) {
    if (reported_ || !open_) return;
    handedOver_ = true;
    payingUser_ = std::move(userName);
    paidStatus_ = std::move(paidStatus);
    const unsigned long payment = PayResultPoll::latestPaymentOf(payingUser_);
    if (HandedOver* kept = handedOverOrder(serial_)) {
        // Another try of the order: the server's answers are about it now. Once with the
        // payment app, the order stays one its "paid" may be for.
        kept->user = payingUser_;
        kept->paidStatus = paidStatus_;
        kept->payment = payment;
        kept->name = orderName();
        if (to == HandedTo::PaymentApp) kept->to = to;
        return;
    }
    // The user's earlier payments are no longer the one the server's answers are about.
    letSettledGo(1);
    HandedOver kept{serial_, success_, failed_, aliPayMoney, orderName(), payingUser_, paidStatus_};
    kept.payment = payment;
    kept.to = to;
    handedOverOrders_.push_back(std::move(kept));
}

void PayCentreOrder::awaitServer() {
    if (reported_ || !open_ || paidStatus_.empty()) return;
    handedOver_ = true;
}

PayCentreOrder::HandedOver* PayCentreOrder::handedOverOrder(unsigned long serial) {
    for (auto& order : handedOverOrders_)
        if (order.serial == serial) return &order;
    return nullptr;
}

void PayCentreOrder::reportedPaid(unsigned long serial) {
    if (HandedOver* kept = handedOverOrder(serial)) kept->told = Told::Paid;
}

void PayCentreOrder::reportedFailure(unsigned long serial, const foundation::Value& message) {
    HandedOver* kept = handedOverOrder(serial);
    if (!kept) return;
    kept->told = isNotConfirmed(message) ? Told::Unknown : Told::Failure;
}

bool PayCentreOrder::settled(const HandedOver& order) {
    if (order.recheck && order.recheck->isRunning()) return false;
    switch (order.told) {
        case Told::Nothing:
            return false;
        case Told::Paid:
            return true;
        // Nothing reaches an order on the pay page once it reported: the payment app's word
        // is never about it.
        case Told::Failure:
            return order.to == HandedTo::PayPage;
        // Only the user's latest payment can still be confirmed.
        case Told::Unknown:
            return order.to == HandedTo::PayPage ||
                   order.payment != PayResultPoll::latestPaymentOf(order.user);
    }
    return true;
}

void PayCentreOrder::letSettledGo(std::size_t room) {
    std::erase_if(handedOverOrders_, settled);
    // Taken out first, then told: a block may open a new order.
    std::vector<HandedOver> letGo;
    while (!handedOverOrders_.empty() && handedOverOrders_.size() + room > kInDoubtKept) {
        letGo.push_back(std::move(handedOverOrders_.front()));
        handedOverOrders_.pop_front();
    }
    std::vector<std::string> told;
    for (HandedOver& order : letGo) {
        if (order.recheck) order.recheck->stop();
        if (order.told != Told::Failure) continue;
        payLog("more orders in doubt than are kept; the oldest that reported a failure is not known now");
        told.push_back(order.name);
        if (order.failed) order.failed(foundation::Value(kNotConfirmed), foundation::Value("1"), order.money);
    }
    if (!told.empty()) tellPlayerNotKnown(told);
}

std::size_t PayCentreOrder::rechecks() const {
    std::size_t asking = 0;
    for (const auto& order : handedOverOrders_)
        if (order.recheck && order.recheck->isRunning()) ++asking;
    return asking;
}

void PayCentreOrder::reportSuccess(const foundation::Value& message) {
    if (reported_ || !open_) {
        foundation::log(foundation::LogLevel::Warning, "VTPay", "order already settled; outcome dropped");
        return;
    }
    reported_ = true;
    handedOver_ = false;
    held_ = Held::None;
    reportedPaid(serial_);
    // The block may open a new order: call a copy.
    auto block = success_;
    if (block) block(message, aliPayMoney);
}

void PayCentreOrder::refuse(const foundation::Value& message, const foundation::Value& code) {
    if (reported_ || !open_) return;
    handedOver_ = false;
    held_ = Held::Failure;
    heldMessage_ = message;
    heldCode_ = code;
}

void PayCentreOrder::holdSuccess(const foundation::Value& message) {
    if (reported_ || !open_) return;
    handedOver_ = false;
    held_ = Held::Success;
    heldMessage_ = message;
    heldCode_ = foundation::Value();
}

void PayCentreOrder::close(std::shared_ptr<PayResultPoll> asking) {
    // A screen's poll that the order does not take on asks no more.
    struct Unadopted {
        std::shared_ptr<PayResultPoll>& poll;
        ~Unadopted() {
            if (poll) poll->stop();
        }
    } unadopted{asking};
    realMoney.clear();
    afterCouponMoney.clear();
    cid = foundation::Value();
    if (!open_) return;
    open_ = false;
    if ((paymentOut_ || handedOver_) && !reported_) {
        // The screen went with a payment out: its answer settles the order (settleClosed),
        // or, for a payment with the payment app or on the pay page, the server's word.
        awaiting_.push_back({serial_, success_, failed_, aliPayMoney, orderName(), payingUser_, paidStatus_, nullptr});
        if (handedOver_ && !paymentOut_) askServer(awaiting_.back(), std::move(asking));
        paymentOut_ = false;
        handedOver_ = false;
        held_ = Held::None;
        reported_ = true;
        return;
    }
    paymentOut_ = false;
    handedOver_ = false;
    const Held held = held_;
    held_ = Held::None;
    if (reported_) return;
    reported_ = true;
    // The blocks may open a new order: call copies, with the values taken out first. An
    // order left before any try was cancelled by the player.
    const bool left = held == Held::None;
    const foundation::Value message = left ? foundation::Value(kLeftMessage) : heldMessage_;
    const foundation::Value code = left ? foundation::Value(kLeftCode) : heldCode_;
    const std::string money = aliPayMoney;
    if (held == Held::Success) {
        reportedPaid(serial_);
        auto block = success_;
        if (block) block(message, money);
    } else {
        reportedFailure(serial_, message);
        auto block = failed_;
        if (block) block(message, code, money);
    }
}

void PayCentreOrder::askServer(Awaiting& order, std::shared_ptr<PayResultPoll> asking) {
    if (order.poll && order.poll != asking) order.poll->stop();
    const unsigned long serial = order.serial;
    const std::string paidStatus = order.paidStatus;
    PayResultPoll::Done done = [serial, paidStatus](bool paid) {
        if (paid)
            shared().settleClosed(serial, true, foundation::Value(paidStatus), foundation::Value());
        else
            shared().settleClosed(serial, false, foundation::Value(kNotConfirmed), foundation::Value("1"));
    };
    if (asking && asking->isRunning()) {
        // The screen's poll goes on for the order: its requests out and its count stand.
        asking->setDone(std::move(done));
        order.poll = std::move(asking);
        return;
    }
    order.poll = PayResultPoll::start(order.user, std::move(done));
}

void PayCentreOrder::paymentAppReturned(unsigned long serial, bool paid, const std::string& message) {
    if (paid) {
        paymentAppSaysPaid();
        return;
    }
    // The word may be forged or another payment's, and the player may still pay.
    for (const auto& order : awaiting_)
        if (order.serial == serial && order.poll) {
            payLog("the payment app says " + message +
                   " for a payment it may still hold; the server keeps the word");
            return;
        }
    payLog("the payment app says " + message + " for an order already reported; nothing changes");
}

void PayCentreOrder::paymentAppSaysPaid(bool onScreen) {
    // Taken out first, then told: a block may open a new order.
    struct Unknown {
        Failed failed;
        std::string money, name;
    };
    std::vector<Unknown> unknown;
    std::vector<unsigned long> asked;
    for (auto& order : handedOverOrders_) {
        if (order.to != HandedTo::PaymentApp || order.told == Told::Paid) continue;
        if (order.payment == PayResultPoll::latestPaymentOf(order.user)) {
            asked.push_back(order.serial);
        } else if (order.told == Told::Failure) {
            // A later payment of the user was placed: the server's answers are not about
            // this order, and nothing can confirm it.
            order.told = Told::Unknown;
            unknown.push_back({order.failed, order.money, order.name});
        }
    }
    if (asked.empty() && unknown.empty())
        payLog("the payment app says paid for no order it may be for; ignored");
    if (!unknown.empty()) {
        payLog("the payment app says paid, naming no order; the orders it may be for are not known");
        std::vector<std::string> names;
        for (const Unknown& order : unknown) names.push_back(order.name);
        if (!onScreen) tellPlayerNotKnown(names);
    }
    for (const unsigned long serial : asked) {
        if (open_ && serial == serial_) continue;  // its pay centre asks the server itself
        bool awaiting = false;
        for (auto& order : awaiting_) {
            if (order.serial != serial || !order.poll) continue;
            payLog("the payment app says paid for an order whose screen went; the server is asked again");
            askServer(order);
            awaiting = true;
        }
        HandedOver* kept = handedOverOrder(serial);
        if (!awaiting && kept && kept->told != Told::Nothing) recheck(*kept);
    }
    for (const Unknown& order : unknown)
        if (order.failed) order.failed(foundation::Value(kNotConfirmed), foundation::Value("1"), order.money);
    letSettledGo();
}

void PayCentreOrder::recheck(HandedOver& order) {
    payLog("the payment app says paid for an order already reported not paid; the server is asked again");
    if (order.recheck) order.recheck->stop();
    const unsigned long serial = order.serial;
    order.recheck = PayResultPoll::start(
        order.user, [serial](bool confirmed) { shared().recheckEnded(serial, confirmed); });
}

void PayCentreOrder::recheckEnded(unsigned long serial, bool paid) {
    HandedOver* kept = handedOverOrder(serial);
    if (!kept) return;
    kept->recheck.reset();
    if (kept->told == Told::Paid) return;
    // Taken out first: a block may open a new order.
    const std::string money = kept->money, status = kept->paidStatus;
    if (paid) {
        kept->told = Told::Paid;
        payLog("the server confirms the payment of an order reported not paid; it is reported paid now");
        const Success block = kept->success;
        letSettledGo();
        if (block) block(foundation::Value(status), money);
        return;
    }
    if (kept->told != Told::Failure) {
        payLog("the server did not confirm the payment of an order already reported; it stays not known");
        return;
    }
    // The server never says "not paid": a failure reported before is not known now.
    kept->told = Told::Unknown;
    payLog("the server did not confirm the payment of an order reported failed; it is not known now");
    const Failed block = kept->failed;
    tellPlayerNotKnown({kept->name});
    if (block) block(foundation::Value(kNotConfirmed), foundation::Value("1"), money);
}

void PayCentreOrder::settleClosed(unsigned long serial, bool paid, const foundation::Value& message,
                                  const foundation::Value& code) {
    for (auto it = awaiting_.begin(); it != awaiting_.end(); ++it) {
        if (it->serial != serial) continue;
        // Taken out first: a block may open a new order.
        Awaiting order = std::move(*it);
        awaiting_.erase(it);
        // A poll still asking asks no more.
        if (order.poll) order.poll->stop();
        if (paid) {
            reportedPaid(serial);
            if (order.success) order.success(message, order.money);
        } else {
            reportedFailure(serial, message);
            // Its pay centre is gone: an end that may have been paid is told on screen.
            if (isNotConfirmed(message)) tellPlayerNotKnown({order.name});
            if (order.failed) order.failed(message, code, order.money);
        }
        return;
    }
}

}  // namespace channel
