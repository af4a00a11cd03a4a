#include "tools/devserver/ChannelMemory.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include "sdk/channel/core/EndpointPaths.h"
#include "tools/devserver/ChannelAccounts.h"
#include "tools/devserver/ChannelKeySets.h"
#include "tools/devserver/JsonEdits.h"

namespace devserver {
namespace {

namespace e = channel::endpoint;
using json::Value;
using Recorded = ChannelServer::RecordedRequest;

// The three balances the pay centre spends, by their keys in the pay-way list.
enum Balance { kPlatformCoins, kVouchers, kStarCoins, kBalances };
const char* const kBalanceKeys[kBalances] = {"ttb", "djq", "starcoin"};
// Their keys in the user centre's summary.
const char* const kSummaryKeys[kBalances] = {"money", "djq", "starcoin"};
const char* const kShortOf[kBalances] = {"平台币余额不足", "代金券余额不足", "星币余额不足"};
// The user centre's bills of what each balance paid.
const char* const kSpentBills[kBalances] = {e::userexpandPayptblog, e::sdkhomePaydjqlog,
                                            e::sdkhomePaystarcoinlog};
// How long a voucher claimed in the run can be used.
constexpr const char* kClaimedVoucherUntil = "2027-01-31";
// The voucher states of the user centre's voucher list ("status").
constexpr const char* kUsable = "1";
constexpr const char* kUsed = "2";
constexpr const char* kUnusable = "0";

// The balance a payment path spends, or -1.
int balanceOf(const std::string& path) {
    if (path == e::ttbpayBillionTtbnew) return kPlatformCoins;
    if (path == e::ttbpayBillionDjqpay) return kVouchers;
    if (path == e::ttbpayBillionStarcoinpay) return kStarCoins;
    return -1;
}

// The balance whose spent bill the path lists, or -1.
int spentBillOf(const std::string& path) {
    for (int b = 0; b < kBalances; ++b)
        if (path == kSpentBills[b]) return b;
    return -1;
}

// An order the payment company pays (its "n"): Alipay's app order, WeChat's and the H5
// order's pay page.
bool isOrderPayment(const std::string& path) {
    return path == e::alipayappBillionApppay || path == e::alipayappotherBillionApppay ||
           path == e::wxh5BillionH5pay || path == e::wxh5otherBillionH5pay || path == e::h5payPay;
}
bool isAlipayOrder(const std::string& path) {
    return path == e::alipayappBillionApppay || path == e::alipayappotherBillionApppay;
}

bool isWeChat(const std::string& path) { return path == e::wxh5BillionH5pay || path == e::wxh5otherBillionH5pay; }

bool isLogin(const std::string& path) {
    return path == e::loginDologin || path == e::loginTelregister || path == e::loginAutoLogin;
}

// The account a payment names: "f" of a balance payment, "c" of an order of a pay page.
std::string payerOf(const Recorded& request) {
    return balanceOf(request.path) >= 0 ? request.field("f") : request.field("c");
}
// The game's order a payment is for (the publisher's order id, the pay centre's attach).
std::string orderOf(const Recorded& request) {
    return balanceOf(request.path) >= 0 ? request.field("y") : request.field("n");
}

void setText(Value& object, const char* key, const std::string& text, json::Allocator& a) {
    if (Value* v = json::member(object, key)) v->SetString(text.c_str(), a);
    else object.AddMember(rapidjson::Value(key, a), rapidjson::Value(text.c_str(), a), a);
}

std::string textAt(Value& object, const char* key) {
    Value* v = json::member(object, key);
    return v ? json::text(*v) : std::string();
}

// Whether the reply's result code (the first of "z", "code" and "a" it has) reads 1.
bool succeeded(Value& reply) {
    for (const char* key : {"z", "code", "a"})
        if (Value* code = json::member(reply, key)) return json::number(*code) == 1;
    return false;
}

// The refusal of a payment in its path's envelope, with the reason: {"z":0,"c":...} of a
// balance payment, {"code":0,"msg":...} of a WeChat order, {"z":0,"b":...} of the others.
ChannelServer::Reply paymentRefused(const std::string& path, const std::string& reason) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key(isWeChat(path) ? "code" : "z");
    w.Int(0);
    w.Key(isWeChat(path) ? "msg" : balanceOf(path) >= 0 ? "c" : "b");
    w.String(reason.c_str());
    w.EndObject();
    return jsonReply(std::string(buffer.GetString(), buffer.GetSize()));
}

ChannelServer::Reply refused(const std::string& json) { return jsonReply(json); }

// A phone number as the user centre shows it: "138****8000".
std::string masked(const std::string& phone) {
    return phone.size() == 11 ? phone.substr(0, 3) + "****" + phone.substr(7) : phone;
}

// The time of a bill made now, as the bills write it: "2026-12-01 10:00".
std::string billTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// The first page of a paged list: none asked for, or "1".
bool firstPage(const Recorded& request) {
    const std::string page = request.field("pagecode");
    return page.empty() || std::strtol(page.c_str(), nullptr, 10) <= 1;
}

// A voucher (抵扣券) as the lists name it.
struct Voucher {
    std::string cid, money, payMoney, gameName, until, name;
    long gid = 0;
};

// A voucher of a list's entry (the user centre's, the claimable ones).
Voucher voucherOf(Value& entry, const std::string& until = "") {
    Voucher v;
    v.cid = textAt(entry, "cid");
    v.money = textAt(entry, "coupon_money");
    v.payMoney = textAt(entry, "pay_money");
    v.gameName = textAt(entry, "gamename");
    v.name = textAt(entry, "coupon_name");
    v.until = until.empty() ? textAt(entry, "end_time") : until;
    if (Value* gid = json::member(entry, "gid")) v.gid = json::number(*gid);
    return v;
}

std::vector<Voucher> vouchersOf(const std::vector<std::string>& entries, const std::string& until = "") {
    std::vector<Voucher> out;
    for (const std::string& text : entries) {
        rapidjson::Document entry;
        if (json::parseObject(text, entry) && !textAt(entry, "cid").empty()) out.push_back(voucherOf(entry, until));
    }
    return out;
}

// A row of the user centre's voucher list.
std::string myVoucherRow(const Voucher& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    for (const auto& [key, value] : {std::pair<const char*, const std::string*>{"cid", &v.cid},
                                     {"coupon_money", &v.money},
                                     {"pay_money", &v.payMoney},
                                     {"gamename", &v.gameName},
                                     {"end_time", &v.until}}) {
        w.Key(key);
        w.String(value->c_str());
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// What the server knows of its pay ways: the balances every account starts with (in
// cents of the balance's unit: platform coins, yuan), the plain discount and the subsidy's.
struct PayTerms {
    long start[kBalances] = {0, 0, 0};
    double discount = 1, billionDiscount = 1;
};

PayTerms payTermsOf(const std::string& payWays) {
    PayTerms terms;
    rapidjson::Document doc;
    if (!json::parseObject(payWays, doc)) return terms;
    for (int b = 0; b < kBalances; ++b)
        if (Value* v = json::member(doc, kBalanceKeys[b])) terms.start[b] = json::cents(*v);
    // A factor is a share of the price, read whole ("0.333", not 0.33 as cents of it would
    // read): one that is none leaves the price whole.
    const auto factor = [&](const char* key) {
        Value* v = json::member(doc, key);
        double f = 1;
        if (v && v->IsNumber())
            f = v->GetDouble();
        else if (v && v->IsString())
            f = std::strtod(v->GetString(), nullptr);
        return std::isfinite(f) && f > 0 && f <= 1 ? f : 1.0;
    };
    terms.discount = factor("discount");
    terms.billionDiscount = factor("b_discount");
    return terms;
}

// The user names of a sub-account list's reply (its "data").
std::vector<std::string> subAccountNames(const std::string& reply) {
    std::vector<std::string> names;
    rapidjson::Document doc;
    if (!json::parseObject(reply, doc)) return names;
    Value* list = json::member(doc, "data");
    if (!list || !list->IsArray()) return names;
    for (auto& entry : list->GetArray())
        if (Value* name = json::member(entry, "username"); name && !json::text(*name).empty())
            names.push_back(json::text(*name));
    return names;
}

}  // namespace

struct ChannelMemory::Impl {
    explicit Impl(Sources s) : sources(std::move(s)) {}

    Sources sources;
    mutable std::mutex mutex;
    // The pay ways' terms, read from the server's pay-way list when first needed: the
    // balances every account starts with, and the discounts of an account that has not
    // been given a pay-way list yet.
    mutable std::optional<PayTerms> terms;
    // The discounts of the pay-way list last answered to an account's device, by user name:
    // the terms its pay centre shows, which its payments are charged by.
    struct Discounts {
        double discount = 1, billionDiscount = 1;
    };
    std::map<std::string, Discounts> givenDiscounts;
    OrderLookup orderLookup;
    PaymentListener paymentListener;
    bool checkingLogins = false;
    std::map<std::string, std::string> passwords;
    std::set<std::string> realNames;
    std::map<std::string, std::string> phones;  // by user name
    struct SubAccount {
        std::string nickname, userName;
        std::string role, level, zone;  // the game role played on it, if any
    };
    std::map<std::string, std::vector<SubAccount>> subAccounts;  // by user name, once a list was seen
    struct Bill {
        std::string time, money, remark;
    };
    // What one account holds beyond what every account starts with (the server's lists and
    // pay ways): what its balances paid (with the bills of it), the packs and vouchers it
    // claimed, the vouchers it used, the messages it read, and the last order it placed that
    // the payment company pays (a pay page's or Alipay's).
    struct Purse {
        long spent[kBalances] = {0, 0, 0};
        std::vector<Bill> bills[kBalances];  // oldest first
        std::set<std::string> packs;
        std::vector<Voucher> vouchers;  // claimed in the run, in order
        bool everyVoucher = false;
        std::vector<std::string> used;  // voucher ids, in the order used
        std::set<std::string> read;     // message ids
        std::string pageOrder;
    };
    std::map<std::string, Purse> purses;  // by user name
    // The accounts logged in, by the device's advertising id (the pay-way list names the
    // device, not the account), and the last one.
    std::map<std::string, std::string> deviceUsers;
    std::string lastUser;
    // Orders the payment company pays, by id: their account, what is due (in cents), the
    // voucher they use (held while they are open) and the mall order they pay for.
    struct Order {
        std::string user;
        long amount = 0;
        std::string voucher;
        bool paid = false;
        std::string mallOrder;
    };
    std::map<std::string, Order> orders;
    std::set<std::string> paid;  // every order paid, by any way
    std::set<std::string> paidMallOrders;  // the mall orders those paid for
    // The claimable vouchers the lists offered, by id: a claim names only the id.
    std::map<std::string, Voucher> offered;
    int generated = 0;

    // The sub-accounts the server lists for the account now, until the run has seen its
    // list (read without the lock held, as the pay ways).
    std::vector<std::string> listedSubAccounts(const std::string& user) const {
        return sources.subAccounts && !user.empty() ? subAccountNames(sources.subAccounts(user))
                                                    : std::vector<std::string>();
    }

    // The pay ways' terms (read without the lock held: the server's script may call back).
    PayTerms payTerms() const {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (terms) return *terms;
        }
        PayTerms read = payTermsOf(sources.payWays ? sources.payWays() : std::string());
        std::lock_guard<std::mutex> lock(mutex);
        if (!terms) terms = read;
        return *terms;
    }

    // The terms a payment of the account is charged by: the discounts its last pay-way list
    // gave (read without the lock held, as payTerms()).
    PayTerms payTermsFor(const std::string& user) const {
        PayTerms t = payTerms();
        std::lock_guard<std::mutex> lock(mutex);
        if (auto it = givenDiscounts.find(user); it != givenDiscounts.end()) {
            t.discount = it->second.discount;
            t.billionDiscount = it->second.billionDiscount;
        }
        return t;
    }

    Purse& purse(const std::string& user) { return purses[user]; }
    const Purse* findPurse(const std::string& user) const {
        auto it = purses.find(user);
        return it == purses.end() ? nullptr : &it->second;
    }
    long spentOf(const std::string& user, int balance) const {
        const Purse* p = findPurse(user);
        return p ? p->spent[balance] : 0;
    }
    // What the account's balance holds now, in cents of its unit.
    long balanceNow(const PayTerms& t, const std::string& user, int balance) const {
        return t.start[balance] - spentOf(user, balance);
    }
    // The account's vouchers of a state as every account starts with them.
    std::vector<Voucher> startVouchers(const char* status) const {
        return sources.lists ? vouchersOf(sources.lists->entries(e::sdkhomexiaoMycoupon, status))
                             : std::vector<Voucher>();
    }
    bool usedVoucher(const Purse* p, const std::string& cid) const {
        return p && std::find(p->used.begin(), p->used.end(), cid) != p->used.end();
    }
    // Whether the account holds the voucher, in any state.
    bool ownsVoucher(const std::string& user, const std::string& cid) const {
        const Purse* p = findPurse(user);
        if (p && p->everyVoucher) return true;
        if (p)
            for (const Voucher& v : p->vouchers)
                if (v.cid == cid) return true;
        for (const char* status : {kUsable, kUsed, kUnusable})
            for (const Voucher& v : startVouchers(status))
                if (v.cid == cid) return true;
        return false;
    }
    // The account's usable vouchers: those claimed in the run (the newest first), then
    // those it started with, less the ones used.
    std::vector<Voucher> usableVouchers(const std::string& user) const {
        const Purse* p = findPurse(user);
        std::vector<Voucher> out;
        std::set<std::string> listed;
        const auto add = [&](const Voucher& v) {
            if (!usedVoucher(p, v.cid) && listed.insert(v.cid).second) out.push_back(v);
        };
        if (p)
            for (auto it = p->vouchers.rbegin(); it != p->vouchers.rend(); ++it) add(*it);
        for (const Voucher& v : startVouchers(kUsable)) add(v);
        return out;
    }
    // The account's used vouchers: those used in the run (the latest first), then those
    // it started with.
    std::vector<Voucher> usedVouchers(const std::string& user) const {
        const Purse* p = findPurse(user);
        std::vector<Voucher> out;
        std::set<std::string> listed;
        if (p) {
            std::vector<Voucher> held = startVouchers(kUsable);
            held.insert(held.end(), p->vouchers.begin(), p->vouchers.end());
            for (auto it = p->used.rbegin(); it != p->used.rend(); ++it)
                for (const Voucher& v : held)
                    if (v.cid == *it && listed.insert(v.cid).second) out.push_back(v);
        }
        for (const Voucher& v : startVouchers(kUsed))
            if (listed.insert(v.cid).second) out.push_back(v);
        return out;
    }
    std::optional<Voucher> usableVoucher(const std::string& user, const std::string& cid) const {
        for (const Voucher& v : usableVouchers(user))
            if (v.cid == cid) return v;
        return std::nullopt;
    }
    // The account's unread messages.
    long unreadMessages(const std::string& user) const {
        if (!sources.lists) return 0;
        const Purse* p = findPurse(user);
        long unread = 0;
        for (const std::string& text : sources.lists->entries(e::mynewsListnews)) {
            rapidjson::Document message;
            if (!json::parseObject(text, message)) continue;
            Value* status = json::member(message, "status");
            const bool read = (status && json::number(*status) != 0) || (p && p->read.count(textAt(message, "id")));
            unread += read ? 0 : 1;
        }
        return unread;
    }
    // The account a request of the device names: the one logged in on it, else the last.
    std::string userOfDevice(const std::string& device) const {
        auto it = deviceUsers.find(device);
        return it != deviceUsers.end() ? it->second : lastUser;
    }
    // The game's server takes the order's payment, asked while the lock is held and before
    // anything is spent: no payment checked after this one finds the game's order (or its
    // once-only offer) open, and one it refuses (the offer bought meanwhile through its own
    // pay page) is not paid. True when it took it; the order is then paid.
    bool gameServerTakes(const std::string& order) {
        if (paymentListener && !paymentListener(order)) return false;
        paid.insert(order);
        return true;
    }
    void useVoucher(const std::string& user, const std::string& cid) {
        if (cid.empty() || cid == "0") return;
        Purse& p = purse(user);
        if (!usedVoucher(&p, cid)) p.used.push_back(cid);
    }
    void learnVoucher(Value& entry) {
        const std::string cid = textAt(entry, "cid");
        if (!cid.empty()) offered[cid] = voucherOf(entry, kClaimedVoucherUntil);
    }
    void claimVoucher(const std::string& user, const std::string& cid) {
        Purse& p = purse(user);
        for (const Voucher& v : p.vouchers)
            if (v.cid == cid) return;
        auto known = offered.find(cid);
        if (known != offered.end()) {
            p.vouchers.push_back(known->second);
            return;
        }
        Voucher v;
        v.cid = cid;
        v.until = kClaimedVoucherUntil;
        p.vouchers.push_back(v);
    }

    // Whether the game's account `player` is the account's own: the account itself, or one
    // of its sub-accounts (those the run has seen in its list, else those the server lists
    // now, `listed`).
    bool playsAs(const std::string& user, const std::string& player, const std::vector<std::string>& listed) const {
        if (player == user) return true;
        if (auto subs = subAccounts.find(user); subs != subAccounts.end())
            return std::any_of(subs->second.begin(), subs->second.end(),
                               [&](const SubAccount& sub) { return sub.userName == player; });
        return std::find(listed.begin(), listed.end(), player) != listed.end();
    }

    // Whether another open order of the account (placed, not paid) holds the voucher.
    bool heldElsewhere(const std::string& user, const std::string& cid, const std::string& order) const {
        return std::any_of(orders.begin(), orders.end(), [&](const auto& entry) {
            const Order& o = entry.second;
            return entry.first != order && o.user == user && o.voucher == cid && !o.paid && !paid.count(entry.first);
        });
    }

    // What the server charges for a payment of the game's order: the order's money (the
    // game's server tells it; the request's own "p" when no game's server is asked), less
    // the voucher, times the discount in force (the subsidy's with "sb" 1), rounded down to
    // the cent (a discount that leaves less than a cent of a price above nothing is not
    // applied); in the unit the payment is made in, rounded up as the pay centre rounds it
    // (cents of whole platform coins, 1 yuan being 10 coins; of whole yuan for the voucher
    // and star-coin balances; of yuan for a pay page). Or why the payment is refused.
    struct Due {
        long amount = 0;
        std::string refusal;
        std::string mallOrder;  // the mall order the game's order pays for, if any
    };
    Due dueOf(const Recorded& request, const PayTerms& t, const std::vector<std::string>& listed) const {
        const int balance = balanceOf(request.path);
        const std::string user = payerOf(request), order = orderOf(request);
        // The sub-account the payment is made on is the paying account's.
        if (const std::string sub = request.field("tr"); !sub.empty() && !playsAs(user, sub, listed))
            return {0, "小号不属于该账号"};
        long money = 0;
        std::string mallOrder;
        if (orderLookup) {
            const auto known = orderLookup(order);
            if (!known) return {0, "订单不存在"};
            if (!known->user.empty() && !playsAs(user, known->user, listed)) return {0, "订单不属于该账号"};
            if (known->paid || (!known->mallOrder.empty() && paidMallOrders.count(known->mallOrder)))
                return {0, "订单已支付"};
            money = known->money;
            mallOrder = known->mallOrder;
        } else {
            money = json::cents(request.field("p"));
            if (balance == kPlatformCoins) money /= 10;
        }
        if (auto placed = orders.find(order); placed != orders.end() && placed->second.user != user)
            return {0, "订单不属于该账号"};
        const std::string cid = request.field("cid");
        long coupon = 0;
        if (!cid.empty() && cid != "0") {
            const auto v = usableVoucher(user, cid);
            if (!v || money < json::cents(v->payMoney)) return {0, "该抵扣券不可用"};
            if (heldElsewhere(user, cid, order)) return {0, "该抵扣券已被其他订单使用"};
            coupon = json::cents(v->money);
        }
        const double factor = request.field("sb") == "1" ? t.billionDiscount : t.discount;
        const long price = std::max(0L, money - coupon);
        long due = static_cast<long>(std::floor(price * factor + 1e-6));
        // A discount does not bring a price above nothing under the smallest unit (a fen):
        // the pay centre does not apply it then, and the order is charged in full.
        if (price > 0 && due < 1) due = price;
        if (balance == kPlatformCoins) return {(due + 9) / 10 * 100, "", mallOrder};  // 1 yuan is 10 coins
        if (balance >= 0) return {(due + 99) / 100 * 100, "", mallOrder};
        return {due, "", mallOrder};
    }
    // Why a payment is refused in the run's state now, or "": an order not paid yet, of the
    // account's own, at the server's price, which a balance payment's balance covers. The
    // caller holds the lock.
    std::string paymentRefusal(const Recorded& request, const PayTerms& t, const std::vector<std::string>& listed,
                               Due& due) const {
        if (paid.count(orderOf(request))) return "订单已支付";
        due = dueOf(request, t, listed);
        if (!due.refusal.empty()) return due.refusal;
        if (std::string problem = amountProblem(request, due.amount); !problem.empty()) return problem;
        if (const int balance = balanceOf(request.path);
            balance >= 0 && balanceNow(t, payerOf(request), balance) < due.amount)
            return kShortOf[balance];
        return "";
    }
    // Why the payment's amount ("b") is refused against what the server charges, or "".
    static std::string amountProblem(const Recorded& request, long due) {
        const long asked = json::cents(request.field("b"));
        if (asked <= 0) return "支付金额错误";
        // The pay centre rounds a balance payment up to a whole coin or yuan in single
        // precision: it may be one off.
        const long slack = balanceOf(request.path) >= 0 ? 100 : 1;
        if (std::labs(asked - due) > slack) return "支付金额与订单不符";
        return "";
    }

    // The sub-accounts of a user: the list of the reply when none is known yet.
    std::vector<SubAccount>& subsOf(const std::string& user, Value* list) {
        auto it = subAccounts.find(user);
        if (it != subAccounts.end()) return it->second;
        std::vector<SubAccount> subs;
        if (list && list->IsArray())
            for (auto& entry : list->GetArray()) {
                Value* nickname = json::member(entry, "nickname");
                Value* name = json::member(entry, "username");
                if (nickname && name)
                    subs.push_back({json::text(*nickname), json::text(*name), textAt(entry, "rolename"),
                                    textAt(entry, "rolelevel"), textAt(entry, "zonename")});
            }
        return subAccounts[user] = subs;
    }

    // The list member of a sub-account reply written from the user's known sub-accounts.
    void writeSubs(Value& list, const std::vector<SubAccount>& subs, json::Allocator& a) {
        list.SetArray();
        int id = 1;
        for (const SubAccount& sub : subs) {
            Value entry(rapidjson::kObjectType);
            entry.AddMember("id", id, a);
            entry.AddMember("nickname", Value(sub.nickname.c_str(), a), a);
            entry.AddMember("username", Value(sub.userName.c_str(), a), a);
            entry.AddMember("lasttime", Value(id == 1 ? "1" : "0", a), a);
            entry.AddMember("sign", Value(channelaccounts::subAccountSign(sub.userName).c_str(), a), a);
            entry.AddMember("login_time", Value(channelaccounts::subAccountLoginTime().c_str(), a), a);
            entry.AddMember("rolename", Value(sub.role.c_str(), a), a);
            entry.AddMember("rolelevel", Value(sub.level.c_str(), a), a);
            entry.AddMember("zonename", Value(sub.zone.c_str(), a), a);
            list.PushBack(entry, a);
            ++id;
        }
    }

    // The rows put before a list's own, newest first.
    static void prepend(Value& list, std::vector<Value>& rows, json::Allocator& a) {
        if (!list.IsArray() || rows.empty()) return;
        Value merged(rapidjson::kArrayType);
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) merged.PushBack(*it, a);
        for (auto& old : list.GetArray()) merged.PushBack(old, a);
        list = merged;
    }

    // A bill list: the spent bills of the run's payments go before the server's own rows
    // of the first page (the voucher bills' second filter, "代理撤回", has none of them).
    void showBills(const Recorded& request, Value& doc, json::Allocator& a) {
        const int balance = spentBillOf(request.path);
        if (balance < 0 || !firstPage(request) || request.field("screen") == "2") return;
        const Purse* p = findPurse(request.field("username"));
        Value* c = json::member(doc, "c");
        Value* list = c ? json::member(*c, "lists") : nullptr;
        if (!p || !list) return;
        std::vector<Value> rows;
        for (const Bill& bill : p->bills[balance]) {
            Value row(rapidjson::kObjectType);
            row.AddMember("time", Value(bill.time.c_str(), a), a);
            row.AddMember("money", Value(bill.money.c_str(), a), a);
            row.AddMember("remark", Value(bill.remark.c_str(), a), a);
            rows.push_back(std::move(row));
        }
        prepend(*list, rows, a);
    }

    // The user centre's vouchers of a state ("1" usable, "2" used, "0" unusable), page by
    // page: the account's own.
    void showMyVouchers(const Recorded& request, rapidjson::Document& doc) {
        Value* list = json::member(doc, "lists");
        const std::string user = request.field("username"), status = request.field("status");
        if (!list || !list->IsArray() || (status != kUsable && status != kUsed && status != kUnusable)) return;
        const std::vector<Voucher> shown = status == kUsable ? usableVouchers(user)
                                           : status == kUsed ? usedVouchers(user)
                                                             : startVouchers(kUnusable);
        std::vector<std::string> rows;
        for (const Voucher& v : shown) rows.push_back(myVoucherRow(v));
        rapidjson::Document written;
        if (json::parseObject(channelusercentre::listReply(request.path, channelusercentre::requestedPage(request), rows),
                              written))
            doc.CopyFrom(written, doc.GetAllocator());
    }

    // The pay centre's voucher choice for an order of the money ("mm"): the account's
    // usable vouchers, usable for the order ("av" 1) when it reaches their threshold, those
    // first.
    void showPayVouchers(const Recorded& request, Value& doc, json::Allocator& a) {
        Value* data = json::member(doc, "data");
        if (!data || !data->IsArray()) return;
        const long money = json::cents(request.field("mm"));
        Value usable(rapidjson::kArrayType), others(rapidjson::kArrayType);
        for (const Voucher& v : usableVouchers(request.field("z"))) {
            const bool av = money >= json::cents(v.payMoney);
            Value entry(rapidjson::kObjectType);
            entry.AddMember("gamename", Value(v.gameName.c_str(), a), a);
            entry.AddMember("cid", Value(v.cid.c_str(), a), a);
            const std::string name = v.name.empty() ? "满" + v.payMoney + "减" + v.money : v.name;
            entry.AddMember("coupon_name", Value(name.c_str(), a), a);
            entry.AddMember("pay_money", Value(v.payMoney.c_str(), a), a);
            entry.AddMember("coupon_money", Value(v.money.c_str(), a), a);
            entry.AddMember("av_time", Value(v.until.c_str(), a), a);
            entry.AddMember("av", Value(av ? "1" : "0", a), a);
            entry.AddMember("gid", static_cast<int64_t>(v.gid), a);
            (av ? usable : others).PushBack(entry, a);
        }
        for (auto& entry : others.GetArray()) usable.PushBack(entry, a);
        *data = usable;
    }

    // The user centre's summary of an account, every figure its own: its balances, its
    // phone, its real name, its unread messages, and its usable vouchers.
    void showSummary(const Recorded& request, Value& doc, json::Allocator& a, const PayTerms& t) {
        const std::string user = request.field("username");
        if (Value* info = json::firstMember(doc, "uinfo"); info && info->IsObject()) {
            for (int b = 0; b < kBalances; ++b)
                if (Value* v = json::member(*info, kSummaryKeys[b])) json::setMoney(*v, balanceNow(t, user, b), a);
            auto phone = phones.find(user);
            if (Value* v = json::member(*info, "ismobile"))
                json::setNumber(*v, phone != phones.end() ? 1 : 0, a);
            setText(*info, "mobile", phone != phones.end() ? masked(phone->second) : "", a);
            if (realNames.count(user))
                if (Value* v = json::member(*info, "id_card")) json::setNumber(*v, 1, a);
            if (Value* v = json::member(*info, "weidu")) json::setNumber(*v, unreadMessages(user), a);
        }
        if (Value* coupon = json::firstMember(doc, "coupon"); coupon && coupon->IsObject()) {
            const std::vector<Voucher> usable = usableVouchers(user);
            long money = 0;
            for (const Voucher& v : usable) money += json::cents(v.money);
            if (Value* v = json::member(*coupon, "money")) json::setMoney(*v, money, a);
            if (Value* v = json::member(*coupon, "count")) json::setNumber(*v, static_cast<long>(usable.size()), a);
        }
    }

    // The password of an account that logged in: the one given or registered; else the
    // one a password login gave; else (a phone or token login of an account that has none)
    // one the server makes for it now and accepts from then on.
    std::string passwordOf(const std::string& user, const Recorded& login) {
        if (auto known = passwords.find(user); known != passwords.end()) return known->second;
        if (login.path == e::loginDologin) return login.field("b");
        std::random_device random;
        return passwords[user] = "pw" + std::to_string(100000 + random() % 900000);
    }

    // A phone login with a number bound to an account opens that account.
    void loginBoundPhone(const Recorded& request, Value& doc, json::Allocator& a) {
        const std::string phone = request.field("z");
        for (const auto& [user, bound] : phones) {
            if (bound != phone) continue;
            setText(doc, "b", user, a);
            if (json::member(doc, "sid")) setText(doc, "sid", "sid-" + user, a);
            if (json::member(doc, "tk")) setText(doc, "tk", "token-" + user, a);
            return;
        }
    }
};

ChannelMemory::ChannelMemory() : ChannelMemory(Sources()) {}
ChannelMemory::ChannelMemory(Sources sources) : impl_(std::make_unique<Impl>(std::move(sources))) {}
ChannelMemory::~ChannelMemory() = default;

void ChannelMemory::setOrderLookup(OrderLookup lookup) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->orderLookup = std::move(lookup);
}

void ChannelMemory::setPaymentListener(PaymentListener listener) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->paymentListener = std::move(listener);
}

void ChannelMemory::addAccount(const std::string& name, const std::string& password) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->checkingLogins = true;
    impl_->passwords[name] = password;
}

bool ChannelMemory::realNameChecked(const std::string& name) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->realNames.count(name) > 0;
}

std::optional<ChannelServer::Reply> ChannelMemory::refusal(const Recorded& request) const {
    const Impl& d = *impl_;
    const std::string& path = request.path;
    const bool payment = balanceOf(path) >= 0 || isOrderPayment(path);
    const PayTerms terms = payment ? d.payTermsFor(payerOf(request)) : PayTerms();
    const std::vector<std::string> listed = payment ? d.listedSubAccounts(payerOf(request)) : std::vector<std::string>();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (path == e::loginDologin && d.checkingLogins) {
        auto it = d.passwords.find(request.field("z"));
        if (it == d.passwords.end() || it->second != request.field("b"))
            return refused(R"({"z":-3,"x":"用户名或密码错误"})");
    }
    if (path == e::loginRegister && d.passwords.count(request.field("z")))
        return refused(R"({"z":0,"d":"用户名已存在"})");
    // A payment: of an order not paid yet, of the account's own, at the server's price,
    // which a balance payment's balance covers.
    if (payment) {
        Impl::Due due;
        if (const std::string reason = d.paymentRefusal(request, terms, listed, due); !reason.empty())
            return paymentRefused(path, reason);
    }
    const std::string user = request.field("username");
    if (path == e::card1Receive) {
        const Impl::Purse* p = d.findPurse(user);
        if (p && p->packs.count(request.field("cardid"))) return refused(R"({"a":0,"b":"您已领取过该礼包"})");
    }
    if (path == e::sdkdetailxiaoGetcoupon && d.ownsVoucher(user, request.field("cid")))
        return refused(R"({"a":0,"b":"您已领取过该抵扣券"})");
    // One phone number is bound to one account.
    if (path == e::sdkhomeBdtel)
        for (const auto& [account, phone] : d.phones)
            if (phone == request.field("tel") && account != user)
                return refused(R"({"a":0,"b":"该手机号已绑定其他账号"})");
    if (path == e::sdkhomeJiebang && !d.phones.count(user))
        return refused(R"({"a":0,"b":"您还未绑定手机号"})");
    if (path == e::sdkhomeForgetpassword && d.checkingLogins) {
        bool bound = false;
        for (const auto& [account, phone] : d.phones) bound = bound || phone == request.field("phone");
        if (!bound) return refused(R"({"a":0,"b":"该手机号未绑定账号"})");
    }
    return std::nullopt;
}

std::string ChannelMemory::answer(const Recorded& request, std::string text) {
    Impl& d = *impl_;
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !(doc.IsObject() || doc.IsArray())) return text;
    auto& a = doc.GetAllocator();
    const std::string& path = request.path;
    const bool ok = doc.IsObject() && succeeded(doc);
    const bool payment = balanceOf(path) >= 0 || isOrderPayment(path);
    const PayTerms terms = payment ? d.payTermsFor(payerOf(request)) : d.payTerms();
    const PayTerms given = path == e::payBillionGetPayWayios && doc.IsObject() ? payTermsOf(text) : PayTerms();
    const std::vector<std::string> listed =
        payment && ok ? d.listedSubAccounts(payerOf(request)) : std::vector<std::string>();
    std::lock_guard<std::mutex> lock(d.mutex);
    // A payment is checked again under the lock that spends it: another payment of the
    // order (or of its mall order, or with its voucher) may have been answered since it
    // was first checked.
    Impl::Due due;
    if (payment && ok)
        if (const std::string reason = d.paymentRefusal(request, terms, listed, due); !reason.empty())
            return paymentRefused(path, reason).json;

    if (path == e::loginRegister && ok) d.passwords[request.field("z")] = request.field("b");
    if (path == e::loginOneRegister && ok) {
        // A generated name not yet taken.
        if (Value* name = json::member(doc, "b"))
            while (d.passwords.count(json::text(*name)))
                name->SetString(("vt" + std::to_string(802462 + d.generated++)).c_str(), a);
    }
    if (path == e::loginTelregister && ok) d.loginBoundPhone(request, doc, a);
    // The account logged in on the device ("e" names it), and its password, which the
    // reply carries ("c") for the app's next automatic login.
    if (isLogin(path) && ok)
        if (Value* name = json::member(doc, "b"); name && !json::text(*name).empty()) {
            d.lastUser = json::text(*name);
            d.deviceUsers[request.field("e")] = d.lastUser;
            setText(doc, "c", d.passwordOf(d.lastUser, request), a);
        }
    if (path == e::loginIdcheck && ok) d.realNames.insert(request.field("i"));
    if (path == e::sdkhomeBdtel && ok) d.phones[request.field("username")] = request.field("tel");
    if (path == e::sdkhomeJiebang && ok) d.phones.erase(request.field("username"));
    if (path == e::sdkhomeForgetpassword && ok)
        for (const auto& [user, phone] : d.phones)
            if (phone == request.field("phone") && d.passwords.count(user)) d.passwords[user] = request.field("password");

    // A balance payment: the order is paid (once, the game's server taking it), and only
    // then is the account's balance spent by the server's price of the order (with its
    // bill) and its voucher used.
    if (const int balance = balanceOf(path); balance >= 0 && ok) {
        const std::string paidOrder = request.field("y");
        if (!paidOrder.empty() && !d.gameServerTakes(paidOrder)) return paymentRefused(path, "订单已支付").json;
        const std::string user = request.field("f");
        Impl::Purse& purse = d.purse(user);
        purse.spent[balance] += due.amount;
        const std::string product = request.field("k");
        purse.bills[balance].push_back({billTime(), json::yuan(due.amount), product.empty() ? "游戏充值" : product});
        d.useVoucher(user, request.field("cid"));
        if (!due.mallOrder.empty()) d.paidMallOrders.insert(due.mallOrder);
    }
    // An Alipay or WeChat order is placed, not paid: the payment company tells of its
    // payment. The Alipay order's string names where it does, and the amount.
    if (isOrderPayment(path) && ok) {
        const std::string order = request.field("n"), user = request.field("c");
        if (!order.empty()) {
            const long amount = due.amount;
            d.orders[order] = {user, amount, request.field("cid"), false, due.mallOrder};
            d.purse(user).pageOrder = order;
            if (Value* signature = json::member(doc, "c");
                isAlipayOrder(path) && signature && signature->IsString())
                signature->SetString(
                    (json::text(*signature) +
                     "&notify_url={base}/paydesk/notify&out_trade_no=" + encodeQueryValue(order) +
                     "&total_amount=" + json::yuan(amount))
                        .c_str(),
                    a);
        }
    }
    // The result poll answers for the account's last order the payment company pays.
    if (path == e::payGetUserSuccess && doc.IsObject()) {
        const Impl::Purse* purse = d.findPurse(request.field("z"));
        auto order = purse ? d.orders.find(purse->pageOrder) : d.orders.end();
        const bool pagePaid = order != d.orders.end() && order->second.paid;
        if (Value* z = json::member(doc, "z")) json::setNumber(*z, pagePaid ? 1 : 0, a);
    }

    // Balances as the account spent them.
    if (path == e::payBillionGetPayWayios && doc.IsObject()) {
        const std::string user = d.userOfDevice(request.field("h"));
        if (!user.empty()) d.givenDiscounts[user] = {given.discount, given.billionDiscount};
        for (int b = 0; b < kBalances; ++b)
            if (Value* v = json::member(doc, kBalanceKeys[b])) json::setMoney(*v, d.balanceNow(terms, user, b), a);
    }
    if ((path == e::ttbpayGetTTB || path == e::ttbpayGetDJQ) && ok)
        if (Value* v = json::member(doc, "b"))
            json::setMoney(*v, d.balanceNow(terms, request.field("b"), path == e::ttbpayGetTTB ? kPlatformCoins : kVouchers),
                           a);
    if (path == e::sdkhomexiaoIndex && doc.IsObject()) d.showSummary(request, doc, a, terms);
    if (spentBillOf(path) >= 0 && doc.IsObject()) d.showBills(request, doc, a);

    // Sub-accounts: added and renamed ones show in every list.
    const bool subList = path == e::loginxiaoXiaohao || path == e::sdkhomeMyxiaohao || path == e::loginxiaoAddxiaohao;
    if (subList && doc.IsObject()) {
        const std::string user = path == e::sdkhomeMyxiaohao ? request.field("username") : request.field("z");
        Value* list = json::member(doc, path == e::sdkhomeMyxiaohao ? "c" : "data");
        // A list not yet known is taken as it stands (an added one's reply holds it too).
        const bool known = d.subAccounts.count(user) > 0;
        auto& subs = d.subsOf(user, list);
        if (path == e::loginxiaoAddxiaohao && ok && known)
            subs.push_back({request.field("x"), user + "_" + std::to_string(subs.size() + 1), "", "", ""});
        if (list) d.writeSubs(*list, subs, a);
    }
    if (path == e::sdkhomeEditxiaohao && ok)
        for (auto& sub : d.subAccounts[request.field("username")])
            if (sub.userName == request.field("xiaohao")) sub.nickname = request.field("nickname");

    // Claimed gift packs and vouchers, read messages, each account its own.
    const std::string user = request.field("username");
    if (path == e::card1Receive && ok) d.purse(user).packs.insert(request.field("cardid"));
    if (path == e::sdkdetail1Card && doc.IsArray())
        if (const Impl::Purse* purse = d.findPurse(user))
            for (auto& pack : doc.GetArray())
                if (Value* id = json::member(pack, "id"); id && purse->packs.count(json::text(*id)))
                    if (Value* status = json::member(pack, "status")) json::setNumber(*status, 1, a);
    if (path == e::sdkdetailxiaoGetcoupon && ok) d.claimVoucher(user, request.field("cid"));
    if (path == e::sdkdetailxiaoCouponlists && doc.IsObject()) {
        std::vector<std::string> offered;
        json::eachObject(doc, [&](Value& voucher) {
            Value* cid = json::member(voucher, "cid");
            if (!cid || !json::member(voucher, "is_get")) return;
            d.learnVoucher(voucher);
            offered.push_back(json::text(*cid));
            if (d.ownsVoucher(user, json::text(*cid))) json::setNumber(*json::member(voucher, "is_get"), 1, a);
        });
        // Claimed all at once: the vouchers offered are the account's.
        const Impl::Purse* purse = d.findPurse(user);
        if (purse && purse->everyVoucher)
            for (const std::string& cid : offered) d.claimVoucher(user, cid);
    }
    if (path == e::sdkdetailxiaoGetcouponall && ok) {
        Impl::Purse& purse = d.purse(user);
        purse.everyVoucher = true;
        for (const auto& [cid, voucher] : d.offered) d.claimVoucher(user, cid);
    }
    if (path == e::sdkhomexiaoMycoupon && doc.IsObject()) d.showMyVouchers(request, doc);
    if (path == e::payxiaoGetcoupons && doc.IsObject()) d.showPayVouchers(request, doc, a);
    if (path == e::mynewsNews && ok) d.purse(user).read.insert(request.field("id"));
    if (path == e::mynewsListnews && doc.IsObject())
        if (const Impl::Purse* purse = d.findPurse(user); purse && !purse->read.empty())
            if (Value* list = json::member(doc, "c"); list && list->IsArray())
                for (auto& message : list->GetArray())
                    if (Value* status = json::member(message, "status");
                        status && purse->read.count(textAt(message, "id")))
                        json::setNumber(*status, 1, a);
    return json::write(doc);
}

std::optional<ChannelMemory::PlacedOrder> ChannelMemory::placedOrder(const std::string& orderId) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->orders.find(orderId);
    if (it == impl_->orders.end()) return std::nullopt;
    return PlacedOrder{json::yuan(it->second.amount), it->second.paid};
}

bool ChannelMemory::pay(const std::string& orderId, const std::optional<std::string>& amount) {
    Impl& d = *impl_;
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.orders.find(orderId);
    if (it == d.orders.end() || it->second.paid || d.paid.count(orderId)) return false;
    const std::string& mallOrder = it->second.mallOrder;
    if (!mallOrder.empty() && d.paidMallOrders.count(mallOrder)) return false;
    // The game's server may have closed the order since it was placed (its once-only offer
    // bought through another order).
    if (d.orderLookup)
        if (const auto known = d.orderLookup(orderId); known && known->paid) return false;
    if (amount && json::cents(*amount) != it->second.amount) return false;
    if (!d.gameServerTakes(orderId)) return false;
    it->second.paid = true;
    if (!mallOrder.empty()) d.paidMallOrders.insert(mallOrder);
    d.useVoucher(it->second.user, it->second.voucher);
    return true;
}

void ChannelMemory::reset() {
    Impl& d = *impl_;
    std::lock_guard<std::mutex> lock(d.mutex);
    d.terms.reset();
    d.givenDiscounts.clear();
    d.checkingLogins = false;
    d.passwords.clear();
    d.realNames.clear();
    d.phones.clear();
    d.subAccounts.clear();
    d.purses.clear();
    d.deviceUsers.clear();
    d.lastUser.clear();
    d.orders.clear();
    d.paid.clear();
    d.paidMallOrders.clear();
    d.offered.clear();
    d.generated = 0;
}

}  // namespace devserver
