#include "tools/devserver/ChannelMemory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "sdk/channel/core/EndpointPaths.h"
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

// An amount of money ("5.7", "500", 12) in cents.
long cents(const Value& v) {
    if (v.IsNumber()) return std::lround(v.GetDouble() * 100);
    if (v.IsString()) return std::lround(std::strtod(v.GetString(), nullptr) * 100);
    return 0;
}
long cents(const std::string& text) { return std::lround(std::strtod(text.c_str(), nullptr) * 100); }

// Cents as the server writes money: "494.3", "500".
std::string yuan(long amount) {
    char text[32];
    if (amount % 100 == 0) std::snprintf(text, sizeof text, "%ld", amount / 100);
    else if (amount % 10 == 0) std::snprintf(text, sizeof text, "%.1f", amount / 100.0);
    else std::snprintf(text, sizeof text, "%.2f", amount / 100.0);
    return text;
}

void setMoney(Value& v, long amount, json::Allocator& a) {
    if (v.IsString()) v.SetString(yuan(amount).c_str(), a);
    else v.SetDouble(amount / 100.0);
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

}  // namespace

struct ChannelMemory::Impl {
    mutable std::mutex mutex;
    bool checkingLogins = false;
    std::map<std::string, std::string> passwords;
    std::set<std::string> realNames;
    std::map<std::string, std::string> phones;  // by user name
    struct SubAccount {
        std::string nickname, userName;
        std::string role, level, zone;  // the game role played on it, if any
    };
    std::map<std::string, std::vector<SubAccount>> subAccounts;  // by user name, once a list was seen
    // A voucher (抵扣券) as the lists name it.
    struct Voucher {
        std::string cid, money, payMoney, gameName;
    };
    struct Bill {
        std::string time, money, remark;
    };
    // What one account holds: what its balances paid (with the bills of it), the packs and
    // vouchers it claimed, the vouchers it used, and the last order it placed that the
    // payment company pays (a pay page's or Alipay's).
    struct Purse {
        long spent[kBalances] = {0, 0, 0};
        std::vector<Bill> bills[kBalances];  // oldest first
        std::set<std::string> packs;
        std::vector<Voucher> vouchers;  // claimed in the run, in order
        bool everyVoucher = false;
        std::set<std::string> used;  // voucher ids
        std::string pageOrder;
    };
    std::map<std::string, Purse> purses;  // by user name
    // The balances as the server first told them: every account starts from them.
    std::optional<long> start[kBalances];
    // The accounts logged in, by the device's advertising id (the pay-way list names the
    // device, not the account), and the last one.
    std::map<std::string, std::string> deviceUsers;
    std::string lastUser;
    // Orders the payment company pays, by id.
    struct Order {
        std::string user, amount, voucher;
        bool paid = false;
    };
    std::map<std::string, Order> orders;
    std::set<std::string> paid;  // every order paid, by any way
    // The vouchers the lists offered, by id: a claim or a use names only the id.
    std::map<std::string, Voucher> knownVouchers;
    int generated = 0;

    Purse& purse(const std::string& user) { return purses[user]; }
    const Purse* findPurse(const std::string& user) const {
        auto it = purses.find(user);
        return it == purses.end() ? nullptr : &it->second;
    }
    long spentOf(const std::string& user, int balance) const {
        const Purse* p = findPurse(user);
        return p ? p->spent[balance] : 0;
    }
    bool claimedVoucher(const std::string& user, const std::string& cid) const {
        const Purse* p = findPurse(user);
        if (!p) return false;
        if (p->everyVoucher) return true;
        for (const Voucher& v : p->vouchers)
            if (v.cid == cid) return true;
        return false;
    }
    // The account a request of the device names: the one logged in on it, else the last.
    std::string userOfDevice(const std::string& device) const {
        auto it = deviceUsers.find(device);
        return it != deviceUsers.end() ? it->second : lastUser;
    }
    void useVoucher(const std::string& user, const std::string& cid) {
        if (!cid.empty() && cid != "0") purse(user).used.insert(cid);
    }
    void learnVoucher(Value& entry) {
        const std::string cid = textAt(entry, "cid");
        if (cid.empty()) return;
        Voucher& v = knownVouchers[cid];
        v.cid = cid;
        v.money = textAt(entry, "coupon_money");
        v.payMoney = textAt(entry, "pay_money");
        v.gameName = textAt(entry, "gamename");
    }
    void claimVoucher(const std::string& user, const std::string& cid) {
        Purse& p = purse(user);
        for (const Voucher& v : p.vouchers)
            if (v.cid == cid) return;
        auto known = knownVouchers.find(cid);
        p.vouchers.push_back(known != knownVouchers.end() ? known->second : Voucher{cid, "", "", ""});
    }
    // The vouchers the account claimed in the run and has not used.
    std::vector<Voucher> usableVouchers(const std::string& user) const {
        std::vector<Voucher> out;
        if (const Purse* p = findPurse(user))
            for (const Voucher& v : p->vouchers)
                if (!p->used.count(v.cid)) out.push_back(v);
        return out;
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

    // The user centre's vouchers of a state: the usable ones ("1") and the used ones ("2")
    // of the run go before the server's rows of the first page.
    void showMyVouchers(const Recorded& request, Value& doc, json::Allocator& a) {
        Value* list = json::member(doc, "lists");
        const std::string user = request.field("username"), status = request.field("status");
        const Purse* p = findPurse(user);
        if (!list || !p || !firstPage(request) || (status != "1" && status != "2")) return;
        std::vector<Voucher> shown;
        if (status == "1")
            shown = usableVouchers(user);
        else
            for (const std::string& cid : p->used) {
                auto known = knownVouchers.find(cid);
                if (known != knownVouchers.end()) shown.push_back(known->second);
            }
        std::vector<Value> rows;
        for (const Voucher& v : shown) {
            Value row(rapidjson::kObjectType);
            row.AddMember("cid", Value(v.cid.c_str(), a), a);
            row.AddMember("coupon_money", Value(v.money.c_str(), a), a);
            row.AddMember("pay_money", Value(v.payMoney.c_str(), a), a);
            row.AddMember("gamename", Value(v.gameName.c_str(), a), a);
            row.AddMember("end_time", Value(kClaimedVoucherUntil, a), a);
            rows.push_back(std::move(row));
        }
        prepend(*list, rows, a);
    }

    // The pay centre's voucher choice for an order: the vouchers used are gone, and the
    // ones claimed in the run follow the server's, usable when the order reaches their
    // threshold.
    void showPayVouchers(const Recorded& request, Value& doc, json::Allocator& a) {
        Value* data = json::member(doc, "data");
        if (!data || !data->IsArray()) return;
        const std::string user = request.field("z");
        for (auto& entry : data->GetArray()) learnVoucher(entry);
        const Purse* p = findPurse(user);
        if (!p) return;
        Value kept(rapidjson::kArrayType);
        std::set<std::string> listed;
        for (auto& entry : data->GetArray()) {
            const std::string cid = textAt(entry, "cid");
            if (p->used.count(cid)) continue;
            listed.insert(cid);
            kept.PushBack(entry, a);
        }
        const long money = cents(request.field("mm"));
        for (const Voucher& v : usableVouchers(user)) {
            if (listed.count(v.cid)) continue;
            Value entry(rapidjson::kObjectType);
            entry.AddMember("gamename", Value(v.gameName.c_str(), a), a);
            entry.AddMember("cid", Value(v.cid.c_str(), a), a);
            entry.AddMember("coupon_name", Value(("满" + v.payMoney + "减" + v.money).c_str(), a), a);
            entry.AddMember("pay_money", Value(v.payMoney.c_str(), a), a);
            entry.AddMember("coupon_money", Value(v.money.c_str(), a), a);
            entry.AddMember("av_time", Value(kClaimedVoucherUntil, a), a);
            entry.AddMember("av", Value(money >= cents(v.payMoney) ? "1" : "0", a), a);
            entry.AddMember("gid", 0, a);
            kept.PushBack(entry, a);
        }
        *data = kept;
    }

    // The user centre's summary of an account: its balances as spent, its phone, its real
    // name, and its vouchers with those claimed in the run and not used.
    void showSummary(const Recorded& request, Value& doc, json::Allocator& a) {
        const std::string user = request.field("username");
        if (Value* info = json::firstMember(doc, "uinfo"); info && info->IsObject()) {
            for (int b = 0; b < kBalances; ++b)
                if (Value* v = json::member(*info, kSummaryKeys[b]))
                    setMoney(*v, cents(*v) - spentOf(user, b), a);
            auto phone = phones.find(user);
            if (Value* v = json::member(*info, "ismobile"))
                json::setNumber(*v, phone != phones.end() ? 1 : 0, a);
            setText(*info, "mobile", phone != phones.end() ? masked(phone->second) : "", a);
            if (realNames.count(user))
                if (Value* v = json::member(*info, "id_card")) json::setNumber(*v, 1, a);
        }
        if (Value* coupon = json::firstMember(doc, "coupon"); coupon && coupon->IsObject()) {
            const std::vector<Voucher> usable = usableVouchers(user);
            long money = 0;
            for (const Voucher& v : usable) money += cents(v.money);
            if (Value* v = json::member(*coupon, "money")) setMoney(*v, cents(*v) + money, a);
            if (Value* v = json::member(*coupon, "count"))
                json::setNumber(*v, json::number(*v) + static_cast<long>(usable.size()), a);
        }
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

ChannelMemory::ChannelMemory() : impl_(std::make_unique<Impl>()) {}
ChannelMemory::~ChannelMemory() = default;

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
    std::lock_guard<std::mutex> lock(d.mutex);
    const std::string& path = request.path;
    if (path == e::loginDologin && d.checkingLogins) {
        auto it = d.passwords.find(request.field("z"));
        if (it == d.passwords.end() || it->second != request.field("b"))
            return refused(R"({"z":-3,"x":"用户名或密码错误"})");
    }
    if (path == e::loginRegister && d.passwords.count(request.field("z")))
        return refused(R"({"z":0,"d":"用户名已存在"})");
    if (const int balance = balanceOf(path); balance >= 0) {
        if (d.paid.count(request.field("y"))) return refused(R"({"z":0,"c":"订单已支付"})");
        if (d.start[balance] &&
            *d.start[balance] - d.spentOf(request.field("f"), balance) < cents(request.field("b")))
            return refused(std::string(R"({"z":0,"c":")") + kShortOf[balance] + R"("})");
    }
    if (isOrderPayment(path) && d.paid.count(request.field("n")))
        return refused(isWeChat(path) ? R"({"code":0,"msg":"订单已支付"})" : R"({"z":0,"b":"订单已支付"})");
    const std::string user = request.field("username");
    if (path == e::card1Receive) {
        const Impl::Purse* p = d.findPurse(user);
        if (p && p->packs.count(request.field("cardid"))) return refused(R"({"a":0,"b":"您已领取过该礼包"})");
    }
    if (path == e::sdkdetailxiaoGetcoupon && d.claimedVoucher(user, request.field("cid")))
        return refused(R"({"a":0,"b":"您已领取过该抵扣券"})");
    if (path == e::sdkhomeJiebang && !d.phones.count(user))
        return refused(R"({"a":0,"b":"您还未绑定手机号"})");
    if (path == e::sdkhomeForgetpassword && d.checkingLogins) {
        bool bound = false;
        for (const auto& [account, phone] : d.phones) bound = bound || phone == request.field("phone");
        if (!bound) return refused(R"({"a":0,"b":"该手机号未绑定账号"})");
    }
    return std::nullopt;
}

std::string ChannelMemory::answer(const Recorded& request, std::string text, std::string& paidOrder) {
    Impl& d = *impl_;
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !(doc.IsObject() || doc.IsArray())) return text;
    auto& a = doc.GetAllocator();
    const std::string& path = request.path;
    const bool ok = doc.IsObject() && succeeded(doc);
    std::lock_guard<std::mutex> lock(d.mutex);

    if (path == e::loginRegister && ok) d.passwords[request.field("z")] = request.field("b");
    if (path == e::loginOneRegister && ok) {
        // A generated name not yet taken.
        if (Value* name = json::member(doc, "b"))
            while (d.passwords.count(json::text(*name)))
                name->SetString(("vt" + std::to_string(802462 + d.generated++)).c_str(), a);
    }
    if (path == e::loginTelregister && ok) d.loginBoundPhone(request, doc, a);
    // The account logged in on the device ("e" names it).
    if (isLogin(path) && ok)
        if (Value* name = json::member(doc, "b"); name && !json::text(*name).empty()) {
            d.lastUser = json::text(*name);
            d.deviceUsers[request.field("e")] = d.lastUser;
        }
    if (path == e::loginIdcheck && ok) d.realNames.insert(request.field("i"));
    if (path == e::sdkhomeBdtel && ok) d.phones[request.field("username")] = request.field("tel");
    if (path == e::sdkhomeJiebang && ok) d.phones.erase(request.field("username"));
    if (path == e::sdkhomeForgetpassword && ok)
        for (const auto& [user, phone] : d.phones)
            if (phone == request.field("phone") && d.passwords.count(user)) d.passwords[user] = request.field("password");

    // A balance payment: the account's balance is spent (with its bill), its voucher used,
    // and the order is paid (once).
    if (const int balance = balanceOf(path); balance >= 0 && ok) {
        const std::string user = request.field("f");
        Impl::Purse& purse = d.purse(user);
        const long amount = cents(request.field("b"));
        purse.spent[balance] += amount;
        const std::string product = request.field("k");
        purse.bills[balance].push_back({billTime(), yuan(amount), product.empty() ? "游戏充值" : product});
        d.useVoucher(user, request.field("cid"));
        paidOrder = request.field("y");
        if (!paidOrder.empty()) d.paid.insert(paidOrder);
    }
    // An Alipay or WeChat order is placed, not paid: the payment company tells of its
    // payment. The Alipay order's string names where it does.
    if (isOrderPayment(path) && ok) {
        const std::string order = request.field("n"), user = request.field("c");
        if (!order.empty()) {
            d.orders[order] = {user, yuan(cents(request.field("b"))), request.field("cid"), false};
            d.purse(user).pageOrder = order;
            if (Value* signature = json::member(doc, "c");
                isAlipayOrder(path) && signature && signature->IsString())
                signature->SetString(
                    (json::text(*signature) +
                     "&notify_url={base}/paydesk/notify&out_trade_no=" + encodeQueryValue(order))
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
        for (int b = 0; b < kBalances; ++b)
            if (Value* v = json::member(doc, kBalanceKeys[b])) {
                if (!d.start[b]) d.start[b] = cents(*v);
                setMoney(*v, *d.start[b] - d.spentOf(user, b), a);
            }
    }
    if ((path == e::ttbpayGetTTB || path == e::ttbpayGetDJQ) && ok)
        if (Value* v = json::member(doc, "b")) {
            const int b = path == e::ttbpayGetTTB ? kPlatformCoins : kVouchers;
            setMoney(*v, cents(*v) - d.spentOf(request.field("b"), b), a);
        }
    if (path == e::sdkhomexiaoIndex && doc.IsObject()) d.showSummary(request, doc, a);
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

    // Claimed gift packs and vouchers, each account its own.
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
            if (d.claimedVoucher(user, json::text(*cid)))
                json::setNumber(*json::member(voucher, "is_get"), 1, a);
        });
        // Claimed all at once: the vouchers offered are the account's.
        const Impl::Purse* purse = d.findPurse(user);
        if (purse && purse->everyVoucher)
            for (const std::string& cid : offered) d.claimVoucher(user, cid);
    }
    if (path == e::sdkdetailxiaoGetcouponall && ok) {
        Impl::Purse& purse = d.purse(user);
        purse.everyVoucher = true;
        for (const auto& [cid, voucher] : d.knownVouchers) d.claimVoucher(user, cid);
    }
    if (path == e::sdkhomexiaoMycoupon && doc.IsObject()) d.showMyVouchers(request, doc, a);
    if (path == e::payxiaoGetcoupons && doc.IsObject()) d.showPayVouchers(request, doc, a);
    return json::write(doc);
}

std::optional<ChannelMemory::PlacedOrder> ChannelMemory::placedOrder(const std::string& orderId) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->orders.find(orderId);
    if (it == impl_->orders.end()) return std::nullopt;
    return PlacedOrder{it->second.amount, it->second.paid};
}

bool ChannelMemory::pay(const std::string& orderId) {
    Impl& d = *impl_;
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.orders.find(orderId);
    if (it == d.orders.end() || it->second.paid) return false;
    it->second.paid = true;
    d.paid.insert(orderId);
    d.useVoucher(it->second.user, it->second.voucher);
    return true;
}

void ChannelMemory::reset() {
    Impl& d = *impl_;
    std::lock_guard<std::mutex> lock(d.mutex);
    d.checkingLogins = false;
    d.passwords.clear();
    d.realNames.clear();
    d.phones.clear();
    d.subAccounts.clear();
    d.purses.clear();
    for (auto& start : d.start) start.reset();
    d.deviceUsers.clear();
    d.lastUser.clear();
    d.orders.clear();
    d.paid.clear();
    d.knownVouchers.clear();
    d.generated = 0;
}

}  // namespace devserver
