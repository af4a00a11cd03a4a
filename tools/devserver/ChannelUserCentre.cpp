#include "tools/devserver/ChannelUserCentre.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "sdk/channel/core/EndpointPaths.h"
#include "tools/devserver/ChannelKeySets.h"

namespace devserver::channelusercentre {
namespace {

namespace e = channel::endpoint;
using Request = ChannelServer::RecordedRequest;

const std::vector<std::string> kBillKeys = {"username", "appid", "type", "screen", "pagecode"};

const std::vector<std::string> kPostKeys = {"username", "gid", "cpsId", "appid", "type", "pagecode"};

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

const ChannelKeySet* keySetFor(const std::string& path) {
    for (const ChannelKeySet& set : keySets())
        if (path == set.path) return &set;
    return nullptr;
}

// The page asked for: the request's "pagecode", at least 1.
int pageOf(const Request& request) {
    const std::string text = request.field("pagecode");
    int page = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || page > 100000) break;
        page = page * 10 + (c - '0');
    }
    return std::max(page, 1);
}

// Rows of one page of a list of `pages` full pages: `row(i)` writes the JSON object of the
// list's i-th row (from 0). Pages after the last are empty.
template <class Row>
std::string rowsOfPage(int page, int pages, Row row) {
    std::string out = "[";
    if (page <= pages) {
        for (int i = 0; i < kPageSize; ++i) {
            if (i > 0) out += ",";
            out += row((page - 1) * kPageSize + i);
        }
    }
    return out + "]";
}

std::string pageNumbers(int page, int pages) {
    return R"("now_page":)" + std::to_string(page) + R"(,"total_page":)" + std::to_string(pages);
}

bool receivedBills(std::string_view path) {
    return path == e::userexpandGetptblog || path == e::sdkhomeGetdjqlog || path == e::sdkhomeGetstarcoinlog;
}

std::string bills(const Request& request) {
    const int page = pageOf(request);
    const bool received = receivedBills(request.path);
    const int pages = received ? kBillPages : kBillPages - 1;
    const std::string remark = received ? "后台发放" : "游戏充值";
    std::string list = rowsOfPage(page, pages, [&](int i) {
        return R"({"time":"2026-12-)" + std::to_string(1 + i % 28) + R"( 10:00","money":")" +
               std::to_string(5 + i) + R"(","remark":")" + remark + R"("})";
    });
    return R"({"a":1,"b":"","c":{"lists":)" + list + "," + pageNumbers(page, pages) + "}}";
}

// The demo's claimable vouchers: the second one is claimed already.
std::string claimable() {
    return R"({"a":1,"b":"","c":{"data":[)"
           R"({"cid":31,"coupon_money":"5","pay_money":"50","gamename":"示例游戏","time":"2026-12-31前可领","is_get":"0"},)"
           R"({"cid":32,"coupon_money":"8","pay_money":"68","gamename":"示例游戏","time":"2026-12-31前可领","is_get":"1"},)"
           R"({"cid":33,"coupon_money":"10","pay_money":"100","gamename":"示例游戏","time":"2026-12-31前可领","is_get":"0"}]}})";
}

std::string myCoupons(const Request& request) {
    const int page = pageOf(request);
    const bool usable = request.field("status") == "1";
    const int pages = usable ? kCouponPages : 1;
    std::string list = rowsOfPage(page, pages, [&](int i) {
        return R"({"cid":)" + std::to_string(100 + i) + R"(,"coupon_money":")" + std::to_string(10 + i) +
               R"(","pay_money":")" + std::to_string(100 + 10 * i) +
               R"(","gamename":"示例游戏","end_time":"2027-01-31"})";
    });
    return R"({"lists":)" + list + "," + pageNumbers(page, pages) + "}";
}

// The demo's messages: the first three are unread.
std::string messages(const Request& request) {
    const int page = pageOf(request);
    std::string list = rowsOfPage(page, kMessagePages, [](int i) {
        return R"({"id":)" + std::to_string(500 + i) + R"(,"status":")" + (i < 3 ? "0" : "1") +
               R"(","title":"系统消息)" + std::to_string(i + 1) +
               R"(","content":"欢迎来到游戏","addtime":"2026-12-01","url":"http://127.0.0.1/news/)" +
               std::to_string(500 + i) + R"("})";
    });
    return R"({"a":1,"b":"","c":)" + list + R"(,"nowpage":)" + std::to_string(page) +
           R"(,"allnum":)" + std::to_string(kMessagePages) + "}";
}

std::string bookings(const Request& request) {
    const int page = pageOf(request);
    const bool mine = request.path == e::sdkhomeMybookinglist;
    const int pages = mine ? 1 : kBookingPages;
    std::string list = rowsOfPage(page, pages, [](int i) {
        return R"({"id":)" + std::to_string(700 + i) + R"(,"gamename":"新游)" + std::to_string(i + 1) +
               R"(","pic1":"{pictures}/game)" + std::to_string(1 + i % 2) +
               R"(.png","welfare":"送VIP","gamesize":"512M","downloadnum":)" + std::to_string(1000 + i) +
               R"(,"fuli":["首充","返利","礼包","福利"],"box_discount":")" + (i % 2 == 0 ? "0.1折" : "") +
               R"(","booking":"已预约"})";
    });
    return R"({"lists":)" + list + "," + pageNumbers(page, pages) + "}";
}

std::string welfare() {
    return R"({"a":1,"b":"","c":{"fanli":"单日充值满100元返10%，联系客服申请","vipList":[)"
           R"({"item1":"VIP1","item2":"10"},{"item1":"VIP2","item2":"100"},{"item1":"VIP3","item2":"500"},)"
           R"({"item1":"VIP4","item2":"1000"},{"item1":"VIP5","item2":"5000"}],)"
           R"("box_content":"\n  1. 每日登录领取礼包\n2. 首充双倍\n3. 累计充值返利\n4. 节日活动\n5. 周末双倍经验  \n"}})";
}

// The demo's activity posts or strategy articles, page by page.
std::string posts(const Request& request) {
    const int page = pageOf(request);
    const bool activities = request.path == e::sdkdetailGameActivity;
    const int pages = activities ? kActivityPages : kStrategyPages;
    static const char* const kFlags[][2] = {{"活动", "#6137E7"}, {"公告", "FF7300"}, {"福利", "0x2DB84D"}};
    std::string list = rowsOfPage(page, pages, [&](int i) {
        const auto& flag = kFlags[i % 3];
        return std::string(R"({"post_title":")") + (activities ? "限时活动" : "新手攻略") + std::to_string(i + 1) +
               R"(","post_date":"2026-12-)" + std::to_string(1 + i % 28) + R"(","flag":")" + flag[0] +
               R"(","flag_color":")" + flag[1] + R"(","pic1":"{pictures}/banner)" +
               std::to_string(1 + (activities ? i : i + 1) % 3) + R"(.png","openurl":"http://127.0.0.1/post/)" +
               std::to_string(i + 1) + R"("})";
    });
    return R"({"lists":)" + list + "," + pageNumbers(page, pages) + "}";
}

// The demo's gift packs of the type asked for: the first one is claimed. A pack holds the
// same before and after its claim: its summary and its content name the same props.
std::string packs(const Request& request) {
    const std::string lx = request.field("lx");
    std::string out = "[";
    for (int i = 0; i < 3; ++i) {
        const std::string id = lx + std::to_string(i + 1);
        if (i > 0) out += ",";
        out += R"({"id":)" + id + R"(,"name":"礼包)" + id + R"(","status":)" + (i == 0 ? "1" : "0") +
               R"(,"code":"GIFT)" + id +
               R"(","card_context":"金币x1000，体力x50","end_time":"2027-01-31",)"
               R"("excerpt":"金币x1000，体力x50"})";
    }
    return out + "]";
}

std::string servers(const Request& request) {
    const int page = pageOf(request);
    std::string list = rowsOfPage(page, kServerPages, [](int i) {
        return R"({"servername":"S)" + std::to_string(i + 1) + R"(区","day":"12-)" + std::to_string(1 + i % 28) +
               R"(","hour":"10:00","status":)" + (i < 12 ? "true" : "false") + "}";
    });
    return R"({"auto":true,"lists":)" + list + "," + pageNumbers(page, kServerPages) + "}";
}

// Two pages of comments; the third of each page carries a reward, the first a badge.
std::string comments(const Request& request) {
    constexpr int kCommentPages = 2;
    const int page = pageOf(request);
    std::string list = rowsOfPage(page, kCommentPages, [](int i) {
        const std::string n = std::to_string(i + 1);
        return R"({"id":)" + n + R"(,"full_name":"玩家)" + n + R"(","content":"好玩😀 评论)" + n +
               R"(","createtime":"12-01 10:00","avatar":"{pictures}/avatar)" + std::to_string(1 + i % 3) +
               R"(.png","number_reply":0,"good":)" + std::to_string(i % 5) +
               R"(,"isgood":0,"level":)" + std::to_string(i % 3 == 2 ? 1 + i % 2 : 0) +
               R"(,"goldcoin":50,"vippic":"","paypic":)" + (i == 0 ? R"({"pic":""})" : "[]") + "}";
    });
    return R"({"a":1,"b":"","c":{"lists":)" + list + "," + pageNumbers(page, kCommentPages) + "}}";
}

}  // namespace

bool knows(const std::string& path) { return keySetFor(path) != nullptr; }

std::string keyProblem(const Request& request) {
    const ChannelKeySet* set = keySetFor(request.path);
    return set ? keySetProblem(*set, request) : std::string();
}

std::optional<ChannelServer::Reply> defaultReply(const Request& request) {
    const std::string& path = request.path;
    if (!knows(path)) return std::nullopt;
    if (path == e::sdkdetailxiaoCouponlists) return jsonReply(claimable());
    if (path == e::sdkdetailxiaoGetcoupon || path == e::sdkdetailxiaoGetcouponall)
        return jsonReply(R"({"a":1,"b":"领取成功"})");
    if (path == e::sdkdetailxiaoRecord || path == e::sdkdetailxiaoAllRecord)
        return jsonReply(R"({"a":1,"b":"","c":[{"id":1,"nickname":"小号1","status":"未领"},)"
                         R"({"id":2,"nickname":"小号2","status":"已领"}]})");
    if (path == e::sdkhomexiaoMycoupon) return jsonReply(myCoupons(request));
    if (path == e::mynewsListnews) return jsonReply(messages(request));
    if (path == e::mynewsNews) return jsonReply(R"({"a":1,"b":"ok"})");
    if (path == e::sdkhomeBookinglist || path == e::sdkhomeMybookinglist) return jsonReply(bookings(request));
    if (path == e::sdkdetailFuli) return jsonReply(welfare());
    if (path == e::sdkdetailGameActivity || path == e::sdkdetailGonglue) return jsonReply(posts(request));
    if (path == e::sdkdetail1Card) return jsonReply(packs(request));
    if (path == e::card1Receive) return jsonReply(R"({"a":1,"b":"领取成功"})");
    if (path == e::serverLists2) return jsonReply(servers(request));
    if (path == e::sdkcommentsGet || path == e::sdkcommentsListscomments) return jsonReply(comments(request));
    if (path == e::sdkcommentsCommit) return jsonReply(R"({"a":1,"b":"评论成功，审核后展示"})");
    if (path == e::sdkcommentsGood) return jsonReply(R"({"a":1,"b":"点赞成功"})");
    return jsonReply(bills(request));
}

}  // namespace devserver::channelusercentre
