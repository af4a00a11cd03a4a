#include "tools/devserver/ChannelUserCentre.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "sdk/channel/core/EndpointPaths.h"
#include "tools/devserver/ChannelKeySets.h"

namespace devserver::channelusercentre {
namespace {

namespace e = channel::endpoint;
using Request = ChannelServer::RecordedRequest;

// Key set shared by the six bill paths; it includes the paging key.
const std::vector<std::string> kBillKeys = {"username", "appid", "type", "screen", "pagecode"};

// Key set shared by the activity and strategy post paths.
const std::vector<std::string> kPostKeys = {"username", "gid", "cpsId", "appid", "type", "pagecode"};

// Built once, on first use; each entry pairs a path with the two key lists that keySetProblem
// checks a request against.
const std::vector<ChannelKeySet>& keySets() {
    static const std::vector<ChannelKeySet> sets = {
        {e::userexpandGetptblog, kBillKeys, {}},
        {e::userexpandPayptblog, kBillKeys, {}},
        {e::sdkhomeGetdjqlog, kBillKeys, {}},
        {e::sdkhomePaydjqlog, kBillKeys, {}},
        {e::sdkhomeGetstarcoinlog, kBillKeys, {}},
        {e::sdkhomePaystarcoinlog, kBillKeys, {}},
        {e::sdkdetailxiaoCouponlists, {"username", "type", "cpsId", "gid"}, {"xiaohao_id"}},
        // One voucher for the sub-account chosen at login, or for one picked in the picker.
        {e::sdkdetailxiaoGetcoupon, {"cid", "username"}, {"xiaohao_id"}},
        // Every voucher: the claim page sends no id, the picker the id "0".
        {e::sdkdetailxiaoGetcouponall, {"gid", "username"}, {"xiaohao_id", "cid"}},
        {e::sdkdetailxiaoRecord, {"username", "cid", "gid"}, {}},
        {e::sdkdetailxiaoAllRecord, {"username", "cid", "gid"}, {}},
        {e::sdkhomexiaoMycoupon, {"username", "gid", "cpsId", "appid", "status", "pagecode"}, {"xiaohao_id"}},
        {e::mynewsListnews, {"username", "channel", "pagecode"}, {}},
        {e::mynewsNews, {"id", "username"}, {}},
        {e::sdkhomeBookinglist, {"username", "type", "cpsId", "pagecode"}, {}},
        {e::sdkhomeMybookinglist, {"username", "type", "cpsId", "pagecode"}, {}},
        {e::sdkdetailFuli, {"username", "gid", "cpsId", "appid"}, {}},
        {e::sdkdetailGameActivity, kPostKeys, {}},
        {e::sdkdetailGonglue, kPostKeys, {}},
        {e::sdkdetail1Card, {"appid", "gid", "username", "lx"}, {"xiaohao_id"}},
        {e::card1Receive, {"cardid", "username"}, {"xiaohao_id"}},
        {e::serverLists2, {"gid", "pagecode"}, {}},
        {e::sdkcommentsGet, {"appid", "gid", "username", "cpsId", "px", "pagecode"}, {}},
        {e::sdkcommentsListscomments, {"appid", "gid", "username", "cpsId", "comments_id", "pagecode"}, {}},
        {e::sdkcommentsCommit, {"gid", "username", "appid", "content", "cpsId"}, {"pid"}},
        {e::sdkcommentsGood, {"username", "appid", "comments_id"}, {}},
    };
    return sets;
}

// Linear search by exact path; null for a path the table does not hold, which makes knows false
// and keyProblem empty.
const ChannelKeySet* keySetFor(const std::string& path) {
    for (const ChannelKeySet& set : keySets())
        if (path == set.path) return &set;
    return nullptr;
}

// The page asked for: the request's "pagecode", at least 1.
int pageOf(const Request& request) {
    const std::string text = request.field("pagecode");
    int page = 0;
    // Reads leading digits only and stops at the first other character, so "12abc" gives 12, while
    // "-2" and "" give 0. The check before each digit stops once the value passes 100000, which
    // keeps it far below int overflow (at most 1000009).
    for (char c : text) {
        if (c < '0' || c > '9' || page > 100000) break;
        page = page * 10 + (c - '0');
    }
    // Zero, or no digits at all, turns into page 1.
    return std::max(page, 1);
}

// The entries of a list of `count` rows: `row(i)` writes the JSON object of the i-th (from 0).
template <class Row>
std::vector<std::string> rows(int count, Row row) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(row(i));
    return out;
}

// The three "get" logs are the received side; their three "pay" counterparts are the spent side.
bool receivedBills(std::string_view path) {
    return path == e::userexpandGetptblog || path == e::sdkhomeGetdjqlog || path == e::sdkhomeGetstarcoinlog;
}

std::vector<std::string> bills(const std::string& path) {
    const bool received = receivedBills(path);
    const std::string remark = received ? "后台发放" : "游戏充值";
    // Received logs get one page more than spent ones. The day runs from 1 to 28 and wraps (row 30
    // is day 3), and the amount is 5 plus the row, so row 0 is 5.
    return rows((received ? kBillPages : kBillPages - 1) * kPageSize, [&](int i) {
        return R"({"time":"2026-12-)" + std::to_string(1 + i % 28) + R"( 10:00","money":")" +
               std::to_string(5 + i) + R"(","remark":")" + remark + R"("})";
    });
}

// The demo's claimable vouchers: the second one is claimed already (and used: it is among
// the used vouchers).
std::vector<std::string> claimable() {
    // The cid 32 entry is the one marked is_get "1"; myCoupons lists the same cid under status
    // "2".
    return {R"({"cid":31,"coupon_money":"5","pay_money":"50","gamename":"示例游戏","time":"2026-12-31前可领","is_get":"0"})",
            R"({"cid":32,"coupon_money":"8","pay_money":"68","gamename":"示例游戏","time":"2026-12-31前可领","is_get":"1"})",
            R"({"cid":33,"coupon_money":"10","pay_money":"100","gamename":"示例游戏","time":"2026-12-31前可领","is_get":"0"})"};
}

// cid is written as a JSON number and the two amounts as strings; until is copied in as it is.
std::string voucher(int cid, int money, int payMoney, const char* until) {
    return R"({"cid":)" + std::to_string(cid) + R"(,"coupon_money":")" + std::to_string(money) +
           R"(","pay_money":")" + std::to_string(payMoney) + R"(","gamename":"示例游戏","end_time":")" + until +
           R"("})";
}

// The demo account's vouchers by state: usable ("1"; the second a small one that a 6-yuan
// order may use), used ("2") and unusable, expired ("0"). No voucher is in two states.
std::vector<std::string> myCoupons(const std::string& status) {
    // Status "1": row 1 is cid 12, worth 1 on a 6 order. Every other row i is cid 100+i, worth
    // 10+i on 100+10i, so row 3 is cid 103, worth 13 on 130.
    if (status == "1")
        return rows(kCouponPages * kPageSize, [](int i) {
            return i == 1 ? voucher(12, 1, 6, "2027-01-31") : voucher(100 + i, 10 + i, 100 + 10 * i, "2027-01-31");
        });
    if (status == "2") return {voucher(32, 8, 68, "2026-12-31"), voucher(40, 3, 30, "2026-12-31")};
    if (status == "0") return {voucher(90, 20, 200, "2026-11-30"), voucher(91, 50, 500, "2026-11-30")};
    // Any other status, including an empty or missing one, gives no vouchers.
    return {};
}

// The demo's messages: the first three are unread.
std::vector<std::string> messages() {
    // Ids start at 500 and titles count from 1; status "0" marks rows 0 to 2.
    return rows(kMessagePages * kPageSize, [](int i) {
        return R"({"id":)" + std::to_string(500 + i) + R"(,"status":")" + (i < 3 ? "0" : "1") +
               R"(","title":"系统消息)" + std::to_string(i + 1) +
               R"(","content":"欢迎来到游戏","addtime":"2026-12-01","url":"http://127.0.0.1/news/)" +
               std::to_string(500 + i) + R"("})";
    });
}

std::vector<std::string> bookings(const std::string& path) {
    // The user's own bookings fill one page; the full booking list fills kBookingPages.
    const bool mine = path == e::sdkhomeMybookinglist;
    // Discount tags as the box writes them, short and of nine characters and more.
    static const char* const discounts[] = {"0.1折", "", "首充0.1折送VIP", ""};
    // The lambda needs no capture because discounts is static. Tags cycle every four rows, so rows
    // 1 and 3 carry an empty tag and row 2 the long one; pictures alternate between game1 and
    // game2.
    return rows((mine ? 1 : kBookingPages) * kPageSize, [](int i) {
        return R"({"id":)" + std::to_string(700 + i) + R"(,"gamename":"新游)" + std::to_string(i + 1) +
               R"(","pic1":"{pictures}/game)" + std::to_string(1 + i % 2) +
               R"(.png","welfare":"送VIP","gamesize":"512M","downloadnum":)" + std::to_string(1000 + i) +
               R"(,"fuli":["首充","返利","礼包","福利"],"box_discount":")" + discounts[i % 4] +
               R"(","booking":"已预约"})";
    });
}

// The demo's activity posts or strategy articles.
std::vector<std::string> posts(const std::string& path) {
    // Activity posts and strategy articles differ only in title, page count and banner.
    const bool activities = path == e::sdkdetailGameActivity;
    // Colours as servers send them, one of them a web colour name that is no colour text.
    static const char* const kFlags[][2] = {
        {"活动", "#6137E7"}, {"热门", "red"}, {"公告", "FF7300"}, {"福利", "0x2DB84D"}};
    // Flags cycle every four rows. The banner index is shifted by one for articles, so row 0 shows
    // banner1 as an activity and banner2 as an article.
    return rows((activities ? kActivityPages : kStrategyPages) * kPageSize, [&](int i) {
        const auto& flag = kFlags[i % 4];
        return std::string(R"({"post_title":")") + (activities ? "限时活动" : "新手攻略") + std::to_string(i + 1) +
               R"(","post_date":"2026-12-)" + std::to_string(1 + i % 28) + R"(","flag":")" + flag[0] +
               R"(","flag_color":")" + flag[1] + R"(","pic1":"{pictures}/banner)" +
               std::to_string(1 + (activities ? i : i + 1) % 3) + R"(.png","openurl":"http://127.0.0.1/post/)" +
               std::to_string(i + 1) + R"("})";
    });
}

// The demo's gift packs of the type asked for: the first one is claimed. A pack holds the
// same before and after its claim: its summary and its content name the same props.
std::vector<std::string> packs(const std::string& lx) {
    // Ids are the type's text followed by 1 to 3, so type "2" gives 21, 22 and 23. Each id is
    // written unquoted as the id and is also used in the name and code; status 1 marks the first
    // pack only.
    return rows(3, [&](int i) {
        const std::string id = lx + std::to_string(i + 1);
        return R"({"id":)" + id + R"(,"name":"礼包)" + id + R"(","status":)" + (i == 0 ? "1" : "0") +
               R"(,"code":"GIFT)" + id +
               R"(","card_context":"金币x1000，体力x50","end_time":"2027-01-31",)"
               R"("excerpt":"金币x1000，体力x50"})";
    });
}

std::vector<std::string> servers() {
    // Status is true for the first twelve rows and false for the rest.
    return rows(kServerPages * kPageSize, [](int i) {
        return R"({"servername":"S)" + std::to_string(i + 1) + R"(区","day":"12-)" + std::to_string(1 + i % 28) +
               R"(","hour":"10:00","status":)" + (i < 12 ? "true" : "false") + "}";
    });
}

// Two pages of comments; the third of each page carries a reward, the first a badge.
std::vector<std::string> comments() {
    constexpr int kCommentPages = 2;
    // good runs from 0 to 4. level is nonzero on every third row (row 2 gives 1, row 5 gives 2),
    // and only row 0 gets a paypic object; the others get an empty array.
    return rows(kCommentPages * kPageSize, [](int i) {
        const std::string n = std::to_string(i + 1);
        return R"({"id":)" + n + R"(,"full_name":"玩家)" + n + R"(","content":"好玩😀 评论)" + n +
               R"(","createtime":"12-01 10:00","avatar":"{pictures}/avatar)" + std::to_string(1 + i % 3) +
               R"(.png","number_reply":0,"good":)" + std::to_string(i % 5) +
               R"(,"isgood":0,"level":)" + std::to_string(i % 3 == 2 ? 1 + i % 2 : 0) +
               R"(,"goldcoin":50,"vippic":"","paypic":)" + (i == 0 ? R"({"pic":""})" : "[]") + "}";
    });
}

// The lists of the stand-in's own: the field whose value chooses the list of a path ("" for
// none), and the demo's entries for a value.
struct ListKind {
    const char* path;
    // Empty when the path has one list, whatever the request says.
    const char* field;
    // A plain function pointer, so each entry's lambda must capture nothing; it receives the path
    // and the choosing field's value.
    std::vector<std::string> (*demo)(const std::string& path, const std::string& value);
};

const std::vector<ListKind>& listKinds() {
    // The paths here are exactly the ones Lists::has accepts. Only sdkhomexiaoMycoupon (by status)
    // and sdkdetail1Card (by lx) choose their entries by a field.
    static const std::vector<ListKind> kinds = {
        {e::userexpandGetptblog, "", [](const std::string& p, const std::string&) { return bills(p); }},
        {e::userexpandPayptblog, "", [](const std::string& p, const std::string&) { return bills(p); }},
        {e::sdkhomeGetdjqlog, "", [](const std::string& p, const std::string&) { return bills(p); }},
        {e::sdkhomePaydjqlog, "", [](const std::string& p, const std::string&) { return bills(p); }},
        {e::sdkhomeGetstarcoinlog, "", [](const std::string& p, const std::string&) { return bills(p); }},
        {e::sdkhomePaystarcoinlog, "", [](const std::string& p, const std::string&) { return bills(p); }},
        {e::sdkdetailxiaoCouponlists, "", [](const std::string&, const std::string&) { return claimable(); }},
        {e::sdkhomexiaoMycoupon, "status", [](const std::string&, const std::string& v) { return myCoupons(v); }},
        {e::mynewsListnews, "", [](const std::string&, const std::string&) { return messages(); }},
        {e::sdkhomeBookinglist, "", [](const std::string& p, const std::string&) { return bookings(p); }},
        {e::sdkhomeMybookinglist, "", [](const std::string& p, const std::string&) { return bookings(p); }},
        {e::sdkdetailGameActivity, "", [](const std::string& p, const std::string&) { return posts(p); }},
        {e::sdkdetailGonglue, "", [](const std::string& p, const std::string&) { return posts(p); }},
        {e::sdkdetail1Card, "lx", [](const std::string&, const std::string& v) { return packs(v); }},
        {e::serverLists2, "", [](const std::string&, const std::string&) { return servers(); }},
        {e::sdkcommentsGet, "", [](const std::string&, const std::string&) { return comments(); }},
        {e::sdkcommentsListscomments, "", [](const std::string&, const std::string&) { return comments(); }},
    };
    return kinds;
}

const ListKind* listKindOf(const std::string& path) {
    for (const ListKind& kind : listKinds())
        if (path == kind.path) return &kind;
    return nullptr;
}

// Joins entries[from, to) into a JSON array, clamped to the vector's end, so a from past the end
// gives "[]".
std::string joined(const std::vector<std::string>& entries, std::size_t from, std::size_t to) {
    std::string out = "[";
    for (std::size_t i = from; i < to && i < entries.size(); ++i) {
        if (i > from) out += ",";
        out += entries[i];
    }
    return out + "]";
}

}  // namespace

// Builds the reply JSON of a list path from its entries. The packs and the claimable vouchers are
// sent whole; every other list is cut into one page.
std::string listReply(const std::string& path, int page, const std::vector<std::string>& entries) {
    // Lists not paged: the packs and the claimable vouchers.
    if (path == e::sdkdetail1Card) return joined(entries, 0, entries.size());
    if (path == e::sdkdetailxiaoCouponlists)
        return R"({"a":1,"b":"","c":{"data":)" + joined(entries, 0, entries.size()) + "}}";
    // pages is the entry count divided by kPageSize, rounded up, and is at least 1 for an empty
    // list. With a page size of 10, for example, 25 entries make 3 pages, and page 3 holds entries
    // 20 to 24.
    page = std::max(page, 1);
    const int pages = std::max(1, static_cast<int>((entries.size() + kPageSize - 1) / kPageSize));
    const std::size_t from = static_cast<std::size_t>(page - 1) * kPageSize;
    // A page past the last gives an empty array, yet now_page still names the page asked for.
    const std::string list = page <= pages ? joined(entries, from, from + kPageSize) : "[]";
    const std::string numbers =
        R"("now_page":)" + std::to_string(page) + R"(,"total_page":)" + std::to_string(pages);
    // The message list has its own shape: the entries sit directly under c, and allnum carries the
    // page count rather than an entry count.
    if (path == e::mynewsListnews)
        return R"({"a":1,"b":"","c":)" + list + R"(,"nowpage":)" + std::to_string(page) + R"(,"allnum":)" +
               std::to_string(pages) + "}";
    // The server list has no a/b wrapper and carries an auto flag beside the paging numbers.
    if (path == e::serverLists2) return R"({"auto":true,"lists":)" + list + "," + numbers + "}";
    // These paths answer with the bare lists object; the remaining list paths (bills and comments)
    // wrap it in a, b and c.
    if (path == e::sdkhomexiaoMycoupon || path == e::sdkhomeBookinglist || path == e::sdkhomeMybookinglist ||
        path == e::sdkdetailGameActivity || path == e::sdkdetailGonglue)
        return R"({"lists":)" + list + "," + numbers + "}";
    return R"({"a":1,"b":"","c":{"lists":)" + list + "," + numbers + "}}";
}

// Exposes pageOf outside this file, with the same digit rule and the same floor of 1.
int requestedPage(const Request& request) { return pageOf(request); }

// Holds the entries given through give, keyed by path and then by the choosing field's value, with
// "" for entries given without a choice.
struct Lists::Impl {
    // Guards given; entries, give and reset each take it.
    mutable std::mutex mutex;
    // By path, then by the choosing field's value ("" the path's own entries).
    std::map<std::string, std::map<std::string, std::vector<std::string>>> given;
};

Lists::Lists() : impl_(std::make_unique<Impl>()) {}
Lists::~Lists() = default;

// Static: it tells whether the path is among listKinds, not whether entries were given for it.
bool Lists::has(const std::string& path) { return listKindOf(path) != nullptr; }

std::vector<std::string> Lists::entries(const std::string& path, const std::string& value) const {
    const ListKind* kind = listKindOf(path);
    // An unknown path has no list at all.
    if (!kind) return {};
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (auto byPath = impl_->given.find(path); byPath != impl_->given.end()) {
            // Given entries for the exact value win only on a path chosen by a field. A path
            // without one falls through to its "" entries, and on a field-chosen path the ""
            // entries answer every value that has none of its own. Given but empty entries are
            // returned as they are, so the demo rows no longer appear.
            if (auto it = byPath->second.find(value); it != byPath->second.end() && *kind->field) return it->second;
            if (auto it = byPath->second.find(""); it != byPath->second.end()) return it->second;
        }
    }
    // The demo rows are built again on each call, outside the lock.
    return kind->demo(path, value);
}

std::vector<std::string> Lists::entries(const Request& request) const {
    const ListKind* kind = listKindOf(request.path);
    // On a path without a choosing field, the request's fields are ignored and the value stays
    // empty.
    return kind ? entries(request.path, *kind->field ? request.field(kind->field) : std::string()) : std::vector<std::string>();
}

bool Lists::give(const std::string& key, const std::string& arrayJson, std::string& error) {
    // Without "?", substr(0, npos) keeps the whole key as the path, and the value stays "",
    // meaning the entries for every value.
    const auto question = key.find('?');
    const std::string path = key.substr(0, question);
    const ListKind* kind = listKindOf(path);
    if (!kind) {
        error = "the stand-in has no list of its own for " + key;
        return false;
    }
    std::string value;
    if (question != std::string::npos) {
        const std::string choice = key.substr(question + 1);
        const std::string field = std::string(kind->field) + "=";
        // The choice must start with the path's own field and "=", so
        // "sdkhomexiaoMycoupon?status=2" gives value "2". Any choice on a path without a field, or
        // naming another field, is refused.
        if (!*kind->field || choice.rfind(field, 0) != 0) {
            error = "the list of " + path + " is not chosen by " + choice;
            return false;
        }
        value = choice.substr(field.size());
    }
    rapidjson::Document doc;
    doc.Parse(arrayJson.c_str(), arrayJson.size());
    // Nothing is stored unless the whole text is an array whose every entry is an object; an empty
    // array passes.
    if (doc.HasParseError() || !doc.IsArray()) {
        error = "the list of " + key + " is no array";
        return false;
    }
    std::vector<std::string> out;
    for (const auto& entry : doc.GetArray()) {
        if (!entry.IsObject()) {
            error = "an entry of the list of " + key + " is no object";
            return false;
        }
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        // Each object is written back as compact JSON text, the same form the demo rows take.
        entry.Accept(writer);
        out.emplace_back(buffer.GetString(), buffer.GetSize());
    }
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Replaces any entries given before for the same path and value.
    impl_->given[path][value] = std::move(out);
    return true;
}

void Lists::reset() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Forgets only the given entries, so the demo rows answer again.
    impl_->given.clear();
}

namespace {

// A fixed welfare reply: a rebate note, five VIP levels with their thresholds, and a box text that
// keeps the spaces and line breaks at its ends.
std::string welfare() {
    return R"({"a":1,"b":"","c":{"fanli":"单日充值满100元返10%，联系客服申请","vipList":[)"
           R"({"item1":"VIP1","item2":"10"},{"item1":"VIP2","item2":"100"},{"item1":"VIP3","item2":"500"},)"
           R"({"item1":"VIP4","item2":"1000"},{"item1":"VIP5","item2":"5000"}],)"
           R"("box_content":"\n  1. 每日登录领取礼包\n2. 首充双倍\n3. 累计充值返利\n4. 节日活动\n5. 周末双倍经验  \n"}})";
}

}  // namespace

// A path is known when it has a key set; every list path has one as well.
bool knows(const std::string& path) { return keySetFor(path) != nullptr; }

// Empty for a path without a key set, as it is for a request whose keys fit.
std::string keyProblem(const Request& request) {
    const ChannelKeySet* set = keySetFor(request.path);
    return set ? keySetProblem(*set, request) : std::string();
}

// Unknown paths get no reply here, which leaves the choice to the caller. List paths get the
// asked-for page of Lists' entries, and the other known paths get fixed success replies.
std::optional<ChannelServer::Reply> defaultReply(const Request& request, const Lists& lists) {
    const std::string& path = request.path;
    if (!knows(path)) return std::nullopt;
    if (Lists::has(path)) return jsonReply(listReply(path, pageOf(request), lists.entries(request)));
    if (path == e::sdkdetailxiaoGetcoupon || path == e::sdkdetailxiaoGetcouponall)
        return jsonReply(R"({"a":1,"b":"领取成功"})");
    if (path == e::sdkdetailxiaoRecord || path == e::sdkdetailxiaoAllRecord)
        return jsonReply(R"({"a":1,"b":"","c":[{"id":1,"nickname":"小号1","status":"未领"},)"
                         R"({"id":2,"nickname":"小号2","status":"已领"}]})");
    if (path == e::mynewsNews) return jsonReply(R"({"a":1,"b":"ok"})");
    if (path == e::sdkdetailFuli) return jsonReply(welfare());
    if (path == e::card1Receive) return jsonReply(R"({"a":1,"b":"领取成功"})");
    if (path == e::sdkcommentsCommit) return jsonReply(R"({"a":1,"b":"评论成功，审核后展示"})");
    if (path == e::sdkcommentsGood) return jsonReply(R"({"a":1,"b":"点赞成功"})");
    // None of the current key-set paths reaches this line, because each one that is not a list is
    // answered above.
    return std::nullopt;
}

}  // namespace devserver::channelusercentre
