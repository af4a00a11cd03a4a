#pragma once
// The channel server's stand-in, mounted on a DevServer under "/sdkapicoupon2/".
//
// It knows the server's paths and how each is reached (sdk/channel/core/EndpointPaths.h):
// - encoded paths take a POST with "Content-Type: text/html" whose body is gzipped,
//   scrambled Base64 of a JSON object; they answer the scripted JSON encoded the same way
//   (Base64 without line breaks). A wrong content type is refused with 415, a body that
//   does not decode with 400.
// - form paths take a POST form body or a GET query, parsed as a standard form (so "&",
//   "=", "+", "%" and Chinese arrive whole), and answer the scripted JSON as it is.
// - web pages answer the scripted text as HTML.
// Replies are scripted per path: a standing reply, one-off replies used first in order,
// replies chosen by a field's value, or a handler that sees the request. A path without a
// script answers 404. Every request is recorded, with its decoded fields, whether or not
// it was answered.
// The account paths (logins, registration, SMS codes, sub-accounts, ...), the pay paths
// (pay ways, vouchers, orders, payments, balances, ...) and the user centre's list paths
// (bills, vouchers) have known key sets: every record
// says what is wrong with its keys. With the account stand-in on, a request with wrong
// keys is refused (400), unscripted account, pay and list paths answer with plausible
// replies of their own (lists page by page); remembering the run as well, the server
// keeps what the requests change (ChannelMemory.h: accounts registered, balances spent,
// orders paid, packs claimed) and refuses what the run's state does not allow.
// Its pay desk stands for the payment company: "/paydesk/wechat?order=ID" is the WeChat
// pay page of an order (the stand-in's own reply to a WeChat order names it), whose
// button (a POST of the order) pays it; remembering the run, the page of an order the
// server did not place answers 404 "订单不存在". A POST to "/paydesk/notify" with
// out_trade_no, trade_status "TRADE_SUCCESS" and total_amount, signed with the notice key
// (PaymentNotices.h), tells of a paid Alipay order (the Alipay order's string names it,
// with the order and its amount), answered "success"; a notice not signed with the key is
// answered 400 "fail" and pays nothing, and so, remembering the run, is a notice of an
// unknown order or of another amount than the order's. Their requests are recorded under
// the paths "paydesk/wechat" and "paydesk/notify".
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/channel/core/EndpointPaths.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/ScriptedReplies.h"

namespace devserver {

class ChannelServer {
public:
    using Reply = ScriptedReply;

    // path: relative to the prefix ("login/dologin"); fields: the decoded JSON object's
    // members (texts as they are, other values as JSON text) or the form's fields.
    struct RecordedRequest : devserver::RecordedRequest {
        channel::Transport transport = channel::Transport::Encoded;
        std::string json;      // encoded paths: the decoded JSON text
        bool decoded = false;  // encoded paths: whether the body decoded; others: true
        std::string keyProblem;  // account paths: "missing z", "unexpected k"; else ""
    };

    using Handler = std::function<Reply(const RecordedRequest&)>;

    struct Options {
        std::string prefix = "/sdkapicoupon2/";
        // The codec key table shared with the client (the settings' "channel.codecTable").
        std::u16string keyTable = testKeyTable();
    };

    // Registers the stand-in's endpoints on the server (before it starts).
    explicit ChannelServer(DevServer& server);
    ChannelServer(DevServer& server, Options options);
    ~ChannelServer();
    ChannelServer(const ChannelServer&) = delete;
    ChannelServer& operator=(const ChannelServer&) = delete;

    void setReply(const std::string& path, Reply reply);
    // A standing 200 reply with the JSON text.
    void setReply(const std::string& path, const std::string& json);
    void queueReply(const std::string& path, Reply reply);
    void setHandler(const std::string& path, Handler handler);
    // A standing reply for the path's requests whose field has the value; the path's
    // handler or standing reply answers the other values.
    void setReplyWhen(const std::string& path, const std::string& field, const std::string& value, Reply reply);
    // Account paths: refuse wrong key sets and answer unscripted requests (the demo's server).
    void setAccountStandIn(bool on);
    // The key the payment company (the demo's payment app) signs its notices with, set
    // before the server starts; none: no notice is taken.
    void setNoticeKey(std::string key);
    // With the account stand-in on: remember the run (the demo's server).
    void setRemembersRun(bool on);
    // Forgets every script and record, and what the server remembers.
    void reset();
    // An account of the run: from then on the password login accepts only the accounts
    // given or registered (with the account stand-in on).
    void addAccount(const std::string& name, const std::string& password);
    // Whether the account's real name was checked in this run.
    bool realNameChecked(const std::string& name) const;
    // The address of the folder of pictures the stand-in's own lists name (activity
    // banners, game icons, players' pictures: "banner1.png", "game1.png", "avatar1.png");
    // without one they name none. "{base}" in it is the server's own address.
    void setPictures(const std::string& folder);
    // Called on a server thread with the order's id ("n" of an app or H5 payment, "y" of
    // a balance payment) each time an order not yet paid is to be paid: a balance payment
    // when it is accepted, an app or H5 order when the pay desk hears of its payment. The
    // game's server takes the payment (true) or refuses it (false: the order, or the
    // once-only offer it buys, was paid meanwhile another way, such as the game's server's
    // own pay page); refused, the order is not paid and nothing is spent. It is called
    // under the lock that pays the order, before anything is spent, so a payment checked
    // after it finds what it changed; it must not call the server.
    using PaymentListener = std::function<bool(const std::string& orderId)>;
    void setPaymentListener(PaymentListener listener);
    // The game's order a payment names, as the game's server knows it: its money in cents,
    // the channel account (or sub-account) it was made for ("" when that is not known), the
    // mall order it pays for ("" for none: a mall order is paid once, whichever of its
    // orders pays it) and whether it can no longer be paid (it, or its mall order, was
    // paid, or the mall's once-only offer is bought already); nothing for an order it does
    // not know. Remembering the run, the server charges an order's money (less the voucher,
    // times the discount) and refuses a payment of an unknown order, of one paid already
    // and of another account's: an order is the paying account's when it was made for the
    // account or one of its sub-accounts, and the sub-account a payment names ("tr") must
    // be the paying account's too.
    struct GameOrder {
        long money = 0;
        std::string user;
        std::string mallOrder;
        bool paid = false;
    };
    using OrderLookup = std::function<std::optional<GameOrder>(const std::string& orderId)>;
    void setOrderLookup(OrderLookup lookup);
    // Gives the entries of one of the stand-in's own lists (ChannelUserCentre.h, Lists):
    // key "PATH" or "PATH?FIELD=VALUE", entries a JSON array of objects. False with
    // `error` when the list is not the stand-in's own or the entries no array of objects.
    bool setList(const std::string& key, const std::string& entries, std::string& error);
    // Loads standing replies from a JSON file {"<path>": <reply JSON>, ...}; false when it
    // cannot be read or is no object.
    bool loadReplies(const std::string& file);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& path) const;
    std::optional<RecordedRequest> lastRequest(const std::string& path) const;
    int count(const std::string& path) const;

    // The base URL clients use: the server's base URL followed by the prefix.
    std::string baseUrl() const;

    // The server's side of the body codec.
    static std::u16string testKeyTable();
    static std::string encodeReply(const std::string& json, const std::u16string& table);
    static std::optional<std::string> decodeRequest(const std::string& body, const std::u16string& table);
    // A gzip stream of the bytes, and the bytes of a gzip or zlib stream (nothing when it
    // is none or is cut short).
    static std::string gzip(const std::string& bytes);
    static std::optional<std::string> gunzip(const std::string& stream);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace devserver
