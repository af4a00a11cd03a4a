#pragma once
// The stand-in for the publisher's account server and mall server on a DevServer. Every
// request but the pay page (opened by a web view or a browser) must carry the seven common
// headers; a POST must be a form with its Content-Type and a true Content-Length. Bodies and queries are read as standard forms.
// The signed endpoints have their "sign" recomputed with their server's key: on the
// account server /role/index, /order/index and the /pay/index page; on the mall server
// /report/online, /boot/level and every form POST but /crash/index (the long form with
// menu_id and good_id, the short form without). A missing or wrong sign, or a nonce
// outside 10000..99999, is refused with 403. Accepted requests get the reply scripted for
// their endpoint, else a plausible default; "{base}" in a reply becomes the server's base
// URL; the login's default gives each channel user ("uid") a publisher account of its own
// ("super_user_id" 10001, 10002, ...). The mall remembers its accepted claims: the menu's later data ("/newmenu/index")
// shows the claimed records as claimed ("is_get" or "prop_get" 1). Remembering the run
// as well (the demo's server), it keeps whatever the requests change, each player apart
// (MallMemory.h: draws, exchanges, sign-ins, orders and the offers they buy) and refuses an action the run's
// state does not allow. Every request is recorded, a refused one with the reason; a mall
// request's endpoint is its path below the mall root. Remembering the run, /order/index
// makes no order of another price than the mall offer's it names, nor of no amount, nor for
// a mall order that is paid (MallMemory::orderRefusal).
// An order is paid only once the server took its payment (orderPaid, or the payment
// company's notice, a form POST to /pay/notify with out_trade_no, trade_status
// "TRADE_SUCCESS" and the order's own money as total_amount, signed with the notice key
// (PaymentNotices.h), answered "success"; any other notice, an unsigned one first of all,
// is answered 400 "fail" and pays nothing): the order check /checkorder/index answers code
// 200 for such an order alone. The pay page of
// an unpaid order sends WeChat Pay ("pay_type" 2) on to the WeChat app by a redirect to
// "weixin://wap/pay?..." that names the order, its money and the notice's address
// (notify_url), which the demo's payment app tells.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/devserver/DevServer.h"
#include "tools/devserver/ScriptedReplies.h"

namespace devserver {

class AccountServerStandIn {
public:
    struct Options {
        std::string accountPrefix = "/publisher";  // path of the account server root
        std::string mallPrefix = "/mall";          // path of the mall server root
        std::string signKey;
        std::string mallSignKey;
        // The key the payment company (the demo's payment app) signs its notices with;
        // none: no notice is taken.
        std::string noticeKey;
    };

    // path: the endpoint ("/role/index", "/notice/index"); fields: the query's and the
    // form's fields, decoded.
    struct RecordedRequest : devserver::RecordedRequest {
        bool accepted = true;
        std::string refusal;  // why the stand-in refused it
    };

    // Registers the endpoints on the server (before it starts).
    AccountServerStandIn(DevServer& server, Options options);
    ~AccountServerStandIn();
    AccountServerStandIn(const AccountServerStandIn&) = delete;
    AccountServerStandIn& operator=(const AccountServerStandIn&) = delete;

    // Reads the signing keys and the two roots' paths from the app's settings file
    // ("publisher.signKey", "mall.signKey", "publisher.accountServerRoot", "mall.serverRoot"),
    // and the payment app's notice key ("paymentApp.noticeKey"); a root left out keeps its
    // default path.
    static bool optionsFromSettingsFile(const std::string& path, Options& out);
    const Options& options() const;

    // Replies by endpoint: a standing one, one-off ones used first.
    void setReply(const std::string& endpoint, ScriptedReply reply);
    void setReply(const std::string& endpoint, const std::string& json);
    void queueReply(const std::string& endpoint, ScriptedReply reply);
    // A handler that sees each accepted request of the endpoint and chooses its reply.
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;
    void setHandler(const std::string& endpoint, Handler handler);
    // A standing reply for the endpoint's requests whose field (query or form) has the
    // value, such as a mall menu's data by "menu_id"; the endpoint's handler or standing
    // reply answers the other values.
    void setReplyWhen(const std::string& endpoint, const std::string& field, const std::string& value,
                      ScriptedReply reply);
    // Remember the run, not only the claims (the demo's server).
    void setRemembersRun(bool on);
    // Forgets every script and record, and what the mall remembers.
    void reset();
    // The server took the payment of the publisher's order (its "order_id"), through the
    // channel or its own pay page: its money counts toward the player's recharge, the mall
    // offer it pays for is bought and its check answers paid. False when the order is
    // unknown or was paid already, or its offer can no longer be bought (MallMemory.h).
    bool orderPaid(const std::string& orderId);
    // An order the server created: its money ("money" of /order/index) in cents, the
    // channel user whose login made its account ("" when no login did), the mall order it
    // pays for ("" for none) and whether it can no longer be paid (MallMemory::Order);
    // nothing for an order it does not know.
    struct Order {
        long money = 0;
        std::string channelUser;
        std::string mallOrder;
        bool paid = false;
    };
    std::optional<Order> order(const std::string& orderId) const;

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& endpoint) const;
    std::optional<RecordedRequest> lastRequest(const std::string& endpoint) const;
    int count(const std::string& endpoint) const;

    // The sign the server expects: MD5 of the values run together, the nonce and the key.
    static std::string expectedSign(const std::string& joinedValues, const std::string& nonce,
                                    const std::string& key);
    // The fields whose values a mall request's sign covers, in order; empty when the
    // endpoint is not signed.
    static std::vector<std::string> mallSignedFields(const std::string& method, const std::string& endpoint,
                                                     bool hasMenuId);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace devserver
