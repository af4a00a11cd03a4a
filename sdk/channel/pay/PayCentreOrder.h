#pragma once
// The one open order of the pay centre, shared by the opening call and the screen: the
// game's order texts, the amounts the screen works out, the chosen voucher and the two
// outcome blocks. One order at a time: while a pay centre shows an order, another is not
// taken.
//
// An order reports one outcome, exactly once: a payment that succeeds reports at once;
// otherwise the order reports when its screen closes, with the outcome it holds then (the
// last refusal, or what the result notice says), or, when it holds none (the back arrow
// before any try), a cancel (kLeftMessage): whoever opened the order always hears how it
// ended. A refusal that leaves the screen open does not end the order:
// the player may try again and pay. An order whose screen goes while a payment request is
// out (the app's restart after a logout closes it) waits for that request's answer, which
// comes whatever the login did meanwhile, and reports what the server said then. One whose
// screen goes while its payment is with the payment app or on the pay page, its outcome
// not known yet, keeps asking the server (the result poll) and reports what it finds. The
// payment app's later "not paid" settles nothing (the word may be forged or another
// payment's, and the player may still pay): the server keeps the word. The server never
// says "not paid": a payment it never confirms is reported as a failure whose result is not
// known (VTPayAPI::kPaymentUnknownMessage), for the money may still arrive.
//
// The payment app's "paid" names no order, and neither do the server's answers, which are
// about the user's latest payment placed: such an answer confirms that order only, and
// only while no later payment of the user was placed. So a "paid" has the server asked
// again about the order it can confirm, if that order was handed to the payment app and
// is not reported paid (from the start when its poll still asks; once more when it reported
// without being paid: a cancel, a poll that gave up, the notice closed), and a payment the
// server confirms is reported then, as paid. Every other order handed to the payment app
// that the "paid" may be for, and that reported a failure, is reported again, as a
// failure whose result is not known (the player may have paid it); so is the order asked
// about when the server does not confirm it. Such a turn also tells the player on screen,
// in the pay centre's words (VTPayAPI::kPaymentUnknownMessage), with the orders named
// (what was bought, what its payment asked to take, the order's number): the pay centre
// that said the payment failed is gone by then, and another may show its own notice of
// another order. So does an order whose pay centre went before its payment's end, when
// the server never confirmed it. (A "paid" that comes to the pay centre the player is
// paying in turns the earlier orders too, but tells the player nothing of them: the notice
// follows the payment just made, and the word is most likely its own.)
//
// An order handed to the payment app is kept, after it reported, for as long as a later
// "paid" may still change what it reported: until it is told paid, or not known while a
// later payment of the user was placed (no answer of the server can confirm it then). A
// "paid" word settles every order it cannot be for, so the orders kept are those handed
// over and cancelled since the payment app last said "paid", however many.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace channel {

class PayResultPoll;

class PayCentreOrder {
public:
    // (message, money): money is the order money as the game passed it.
    using Success = std::function<void(const foundation::Value& message, const std::string& money)>;
    // (message, code, money): the code is a text, or the server's value as it came.
    using Failed =
        std::function<void(const foundation::Value& message, const foundation::Value& code, const std::string& money)>;

    // What an order closed with nothing held reports: the player left it before paying.
    static constexpr const char* kLeftMessage = "取消充值";
    static constexpr const char* kLeftCode = "1";
    // The orders in doubt kept at most (see above): each is one the player handed to the
    // payment app and came back from without paying, so no run comes near it. Past it the
    // oldest is let go, reported not known first when it had reported a failure.
    static constexpr std::size_t kInDoubtKept = 256;

    static PayCentreOrder& shared();
    // Tests: forgets every order (the open one, those awaiting an answer and those kept
    // after they reported), their polls stopped, as at the start of the process.
    void reset();

    // Takes a new order: amounts due start at the money, no voucher, no outcome held. False
    // (nothing changes) while another order is open.
    bool open(std::string roleid, std::string serviceID, std::string aliPayMoney, std::string cpExtend,
              std::string productName, std::string productDesc, Success success, Failed failed);
    bool isOpen() const { return open_; }
    // Counts the orders taken; a screen keeps the number of its own order so that a result
    // arriving after its order ended touches no other.
    unsigned long serial() const { return serial_; }

    // A payment succeeded: reported at once, and the order holds nothing more.
    void reportSuccess(const foundation::Value& message);
    // A refusal that leaves the screen open: the failure the order reports when its screen
    // closes, unless a payment succeeds first. A later refusal replaces it.
    void refuse(const foundation::Value& message, const foundation::Value& code);
    // The result notice's outcome, reported when the screen closes.
    void holdSuccess(const foundation::Value& message);
    // A payment request went out for the order, asking to take `amountAsked` (the amount
    // due as the pay way sends it, with its unit: "5.7元", "57平台币"), and its answer came
    // (or failed).
    void paymentSent(std::string amountAsked);
    void paymentAnswered() { paymentOut_ = false; }
    enum class HandedTo { PaymentApp, PayPage };
    // The order's payment went to the payment app or to the pay page, paid by `userName`
    // (placed as the user's latest payment): until an outcome is held or reported, the
    // server has the word on it; `paidStatus` is the message of a payment it confirms
    // ("充值成功", "支付成功").
    void handOver(foundation::Value userName, std::string paidStatus, HandedTo to);
    // The handed-over payment is the server's to settle again, after a refusal the order
    // holds (a cancel word, which may not have been this payment's, then "paid").
    void awaitServer();
    // The screen closed: reports the outcome held (a cancel when it holds none), if nothing
    // was reported yet, clears what the screen worked out (amounts and voucher), and the
    // order is no longer open. With a payment out, nothing is reported yet: the order waits
    // for the payment's answer. A handed-over payment whose result poll is still asking
    // (`asking`, the screen's) keeps that poll; otherwise the order starts its own.
    void close(std::shared_ptr<PayResultPoll> asking = nullptr);
    bool hasReported() const { return reported_; }
    // The answer of the payment that was out when the order of `serial` closed: reported
    // once, as paid (message) or as a failure (message, code); a failure whose result is
    // not known is told to the player on screen too. Nothing for any other order.
    void settleClosed(unsigned long serial, bool paid, const foundation::Value& message,
                      const foundation::Value& code);
    // The payment app's word on the payment of the order of `serial`, whose screen went:
    // not paid changes nothing (logged); paid is paymentAppSaysPaid.
    void paymentAppReturned(unsigned long serial, bool paid, const std::string& message);
    // The payment app says "paid", for no order the app can tell: the order the server can
    // confirm is asked about, unless its pay centre is up (which asks itself); the other
    // orders the word may be for that reported a failure are reported not known. The
    // player is told so on screen, unless the word came to the pay centre up (`onScreen`),
    // whose notice then shows the payment the player just made.
    void paymentAppSaysPaid(bool onScreen = false);
    // Orders closed while their payment was out, still waiting for its answer.
    std::size_t awaitingAnswers() const { return awaiting_.size(); }
    // Orders that reported unpaid whose payment the server is being asked about again.
    std::size_t rechecks() const;
    // Orders handed to the payment app or the pay page kept for what a later "paid" may
    // change (see above).
    std::size_t ordersInDoubt() const { return handedOverOrders_.size(); }

    std::string roleid, ServiceID, aliPayMoney, realMoney, afterCouponMoney, cpExtend, productName, productDesc;
    foundation::Value cid;  // the chosen voucher's id, nil for none

private:
    enum class Held { None, Success, Failure };

    // How an alert names the open order to the player: what was bought, what its latest
    // payment asked to take (the order's money before any payment) and the order's number
    // ("钻石 5.7元（订单号 SO1）"), a name or number past 60 characters cut with "…".
    std::string orderName() const;

    Success success_;
    Failed failed_;
    bool open_ = false;
    bool reported_ = false;
    bool paymentOut_ = false;
    bool handedOver_ = false;
    foundation::Value payingUser_;
    std::string paidStatus_;
    // What the order's latest payment asked to take, with its unit ("" before any).
    std::string amountAsked_;
    unsigned long serial_ = 0;
    Held held_ = Held::None;
    foundation::Value heldMessage_, heldCode_;
    struct Awaiting {
        unsigned long serial;
        Success success;
        Failed failed;
        std::string money;
        // How the player knows the order (orderName).
        std::string name;
        // A payment with the payment app or on the pay page: the server's word, asked by
        // the poll, for the user who paid.
        foundation::Value user;
        std::string paidStatus;
        std::shared_ptr<PayResultPoll> poll;
    };
    void askServer(Awaiting& order, std::shared_ptr<PayResultPoll> asking = nullptr);
    std::vector<Awaiting> awaiting_;

    // What an order reported last: nothing yet, a failure, a failure whose result is not
    // known, paid.
    enum class Told { Nothing, Failure, Unknown, Paid };
    // The orders whose payment went to the payment app or the pay page, kept after they
    // reported while a "paid" the payment app sends later may still change them.
    struct HandedOver {
        unsigned long serial;
        Success success;
        Failed failed;
        std::string money;
        std::string name;
        foundation::Value user;
        std::string paidStatus;
        // The user's payment number (PayResultPoll::paymentPlacedFor): the server's answers
        // are about this order while it is the user's latest.
        unsigned long payment = 0;
        HandedTo to = HandedTo::PaymentApp;
        Told told = Told::Nothing;
        // The server asked again about an order that reported unpaid.
        std::shared_ptr<PayResultPoll> recheck;
    };
    HandedOver* handedOverOrder(unsigned long serial);
    void reportedPaid(unsigned long serial);
    void reportedFailure(unsigned long serial, const foundation::Value& message);
    void recheck(HandedOver& order);
    void recheckEnded(unsigned long serial, bool paid);
    // Whether nothing a later "paid" brings can change what the order reported.
    static bool settled(const HandedOver& order);
    // Lets the settled orders go, and the oldest past kInDoubtKept (`room` kept free for
    // one more), each of those that reported a failure reported not known first.
    void letSettledGo(std::size_t room = 0);
    std::deque<HandedOver> handedOverOrders_;
};

}  // namespace channel
