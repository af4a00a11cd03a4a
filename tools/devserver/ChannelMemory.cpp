#include "tools/devserver/ChannelMemory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The balance a payment path spends, or -1.
int balanceOf(const std::string& path) {
    if (path == e::ttbpayBillionTtbnew) return kPlatformCoins;
    if (path == e::ttbpayBillionDjqpay) return kVouchers;
    if (path == e::ttbpayBillionStarcoinpay) return kStarCoins;
    return -1;
}

// The order an app or H5 payment pays (its "n").
bool isOrderPayment(const std::string& path) {
    return path == e::alipayappBillionApppay || path == e::alipayappotherBillionApppay ||
           path == e::wxh5BillionH5pay || path == e::wxh5otherBillionH5pay || path == e::h5payPay;
}

bool isWeChat(const std::string& path) { return path == e::wxh5BillionH5pay || path == e::wxh5otherBillionH5pay; }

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
    // The balances as the server first told them, and what the run spent of them.
    std::optional<long> start[kBalances];
    long spent[kBalances] = {0, 0, 0};
    std::set<std::string> paid;
    std::set<std::string> packs, vouchers;
    bool everyVoucher = false;
    int generated = 0;

    // The sub-accounts of a user: the list of the reply when none is known yet.
    std::vector<SubAccount>& subsOf(const std::string& user, Value* list) {
        auto it = subAccounts.find(user);
        if (it != subAccounts.end()) return it->second;
        std::vector<SubAccount> subs;
        if (list && list->IsArray())
            for (auto& entry : list->GetArray()) {
                Value* nickname = json::member(entry, "nickname");
                Value* name = json::member(entry, "username");
                auto textOf = [&](const char* key) {
                    Value* v = json::member(entry, key);
                    return v ? json::text(*v) : std::string();
                };
                if (nickname && name)
                    subs.push_back({json::text(*nickname), json::text(*name), textOf("rolename"),
                                    textOf("rolelevel"), textOf("zonename")});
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
        if (d.start[balance] && *d.start[balance] - d.spent[balance] < cents(request.field("b")))
            return refused(std::string(R"({"z":0,"c":")") + kShortOf[balance] + R"("})");
    }
    if (isOrderPayment(path) && d.paid.count(request.field("n")))
        return refused(isWeChat(path) ? R"({"code":0,"msg":"订单已支付"})" : R"({"z":0,"b":"订单已支付"})");
    if (path == e::card1Receive && d.packs.count(request.field("cardid")))
        return refused(R"({"a":0,"b":"您已领取过该礼包"})");
    if (path == e::sdkdetailxiaoGetcoupon && (d.everyVoucher || d.vouchers.count(request.field("cid"))))
        return refused(R"({"a":0,"b":"您已领取过该抵扣券"})");
    if (path == e::sdkhomeJiebang && !d.phones.count(request.field("username")))
        return refused(R"({"a":0,"b":"您还未绑定手机号"})");
    if (path == e::sdkhomeForgetpassword && d.checkingLogins) {
        bool bound = false;
        for (const auto& [user, phone] : d.phones) bound = bound || phone == request.field("phone");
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
    if (path == e::loginIdcheck && ok) d.realNames.insert(request.field("i"));
    if (path == e::sdkhomeBdtel && ok) d.phones[request.field("username")] = request.field("tel");
    if (path == e::sdkhomeJiebang && ok) d.phones.erase(request.field("username"));
    if (path == e::sdkhomeForgetpassword && ok)
        for (const auto& [user, phone] : d.phones)
            if (phone == request.field("phone") && d.passwords.count(user)) d.passwords[user] = request.field("password");

    // Payments: a balance is spent, the order is paid (once).
    if (const int balance = balanceOf(path); balance >= 0 && ok) {
        d.spent[balance] += cents(request.field("b"));
        paidOrder = request.field("y");
    }
    if (isOrderPayment(path) && ok) paidOrder = request.field("n");
    if (!paidOrder.empty()) d.paid.insert(paidOrder);

    // Balances as spent.
    if (path == e::payBillionGetPayWayios && doc.IsObject())
        for (int b = 0; b < kBalances; ++b)
            if (Value* v = json::member(doc, kBalanceKeys[b])) {
                if (!d.start[b]) d.start[b] = cents(*v);
                setMoney(*v, *d.start[b] - d.spent[b], a);
            }
    if ((path == e::ttbpayGetTTB || path == e::ttbpayGetDJQ) && ok)
        if (Value* v = json::member(doc, "b")) {
            const int b = path == e::ttbpayGetTTB ? kPlatformCoins : kVouchers;
            setMoney(*v, cents(*v) - d.spent[b], a);
        }
    if (path == e::sdkhomexiaoIndex && doc.IsObject()) {
        Value* info = json::firstMember(doc, "uinfo");
        const std::string user = request.field("username");
        if (info && info->IsObject()) {
            for (int b = 0; b < kBalances; ++b)
                if (Value* v = json::member(*info, kSummaryKeys[b])) setMoney(*v, cents(*v) - d.spent[b], a);
            auto phone = d.phones.find(user);
            if (Value* v = json::member(*info, "ismobile")) json::setNumber(*v, phone != d.phones.end() ? 1 : 0, a);
            setText(*info, "mobile", phone != d.phones.end() ? masked(phone->second) : "", a);
            if (d.realNames.count(user))
                if (Value* v = json::member(*info, "id_card")) json::setNumber(*v, 1, a);
        }
    }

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

    // Claimed gift packs and vouchers.
    if (path == e::card1Receive && ok) d.packs.insert(request.field("cardid"));
    if (path == e::sdkdetail1Card && doc.IsArray())
        for (auto& pack : doc.GetArray())
            if (Value* id = json::member(pack, "id"); id && d.packs.count(json::text(*id)))
                if (Value* status = json::member(pack, "status")) json::setNumber(*status, 1, a);
    if (path == e::sdkdetailxiaoGetcoupon && ok) d.vouchers.insert(request.field("cid"));
    if (path == e::sdkdetailxiaoGetcouponall && ok) d.everyVoucher = true;
    if (path == e::sdkdetailxiaoCouponlists && doc.IsObject())
        json::eachObject(doc, [&](Value& voucher) {
            Value* cid = json::member(voucher, "cid");
            Value* got = json::member(voucher, "is_get");
            if (cid && got && (d.everyVoucher || d.vouchers.count(json::text(*cid)))) json::setNumber(*got, 1, a);
        });
    return json::write(doc);
}

void ChannelMemory::reset() {
    Impl& d = *impl_;
    std::lock_guard<std::mutex> lock(d.mutex);
    d.checkingLogins = false;
    d.passwords.clear();
    d.realNames.clear();
    d.phones.clear();
    d.subAccounts.clear();
    for (int b = 0; b < kBalances; ++b) {
        d.start[b].reset();
        d.spent[b] = 0;
    }
    d.paid.clear();
    d.packs.clear();
    d.vouchers.clear();
    d.everyVoucher = false;
    d.generated = 0;
}

}  // namespace devserver
