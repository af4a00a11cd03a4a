#include "sdk/channel/pay/PayCentreOrder.h"

#include "platform/foundation/Log.h"
#include "sdk/channel/pay/PayResultPoll.h"
#include "sdk/channel/pay/VTPayAPI.h"

namespace channel {

namespace {

// What a closed order whose payment the server never confirmed reports: a failure whose
// result is not known (the server never says "not paid", and the money may still arrive).
constexpr const char* kNotConfirmed = VTPayAPI::kPaymentUnknownMessage;

void payLog(const std::string& text) { foundation::log(foundation::LogLevel::Info, "VTPay", text); }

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
    held_ = Held::None;
    heldMessage_ = heldCode_ = foundation::Value();
    ++serial_;
    return true;
}

void PayCentreOrder::handOver(foundation::Value userName, std::string paidStatus) {
    if (reported_ || !open_) return;
    handedOver_ = true;
    payingUser_ = std::move(userName);
    paidStatus_ = std::move(paidStatus);
    if (HandedOver* kept = handedOverOrder(serial_)) {
        kept->user = payingUser_;
        kept->paidStatus = paidStatus_;
        return;
    }
    if (handedOverOrders_.size() >= kHandedOverKept) {
        if (auto& poll = handedOverOrders_.front().recheck) poll->stop();
        handedOverOrders_.pop_front();
    }
    handedOverOrders_.push_back({serial_, success_, aliPayMoney, payingUser_, paidStatus_, false, nullptr});
}

PayCentreOrder::HandedOver* PayCentreOrder::handedOverOrder(unsigned long serial) {
    for (auto& order : handedOverOrders_)
        if (order.serial == serial) return &order;
    return nullptr;
}

void PayCentreOrder::reportedPaid(unsigned long serial) {
    if (HandedOver* kept = handedOverOrder(serial)) kept->reportedPaid = true;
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
        awaiting_.push_back({serial_, success_, failed_, aliPayMoney, payingUser_, paidStatus_, nullptr});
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
    if (reported_ || held == Held::None) return;
    reported_ = true;
    // The blocks may open a new order: call copies, with the values taken out first.
    const foundation::Value message = heldMessage_, code = heldCode_;
    const std::string money = aliPayMoney;
    if (held == Held::Success) {
        reportedPaid(serial_);
        auto block = success_;
        if (block) block(message, money);
    } else {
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
    for (auto& order : awaiting_) {
        if (order.serial != serial || !order.poll) continue;
        if (paid) {
            payLog("the payment app says paid for an order whose screen went; the server is asked again");
            askServer(order);
        } else {
            // The word may be forged or another payment's, and the player may still pay.
            payLog("the payment app says " + message + " for a payment it may still hold; the server keeps the word");
        }
        return;
    }
    if (!paid) {
        payLog("the payment app says " + message + " for an order already reported; nothing changes");
        return;
    }
    HandedOver* kept = handedOverOrder(serial);
    if (!kept) {
        payLog("the payment app says paid for an order no longer kept; ignored");
        return;
    }
    if (kept->reportedPaid) {
        payLog("the payment app says paid for an order already reported paid; nothing changes");
        return;
    }
    payLog("the payment app says paid for an order already reported not paid; the server is asked again");
    if (kept->recheck) kept->recheck->stop();
    kept->recheck = PayResultPoll::start(kept->user, [serial](bool confirmed) { shared().recheckEnded(serial, confirmed); });
}

void PayCentreOrder::recheckEnded(unsigned long serial, bool paid) {
    HandedOver* kept = handedOverOrder(serial);
    if (!kept) return;
    kept->recheck.reset();
    if (!paid || kept->reportedPaid) {
        payLog("the server did not confirm the payment of an order already reported; it stays as reported");
        return;
    }
    kept->reportedPaid = true;
    payLog("the server confirms the payment of an order reported not paid; it is reported paid now");
    // Taken out first: the block may open a new order.
    const Success block = kept->success;
    const std::string money = kept->money, status = kept->paidStatus;
    if (block) block(foundation::Value(status), money);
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
        } else if (order.failed) {
            order.failed(message, code, order.money);
        }
        return;
    }
}

}  // namespace channel
