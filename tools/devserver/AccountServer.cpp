#include "tools/devserver/AccountServer.h"

#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "tools/devserver/JsonEdits.h"
#include "tools/devserver/MallMemory.h"
#include "tools/devserver/PaymentNotices.h"

namespace devserver {
namespace {

// Where the payment company tells the account server of a paid order.
constexpr const char* kPayNotice = "/pay/notify";

const char* const kCommonHeaders[] = {"gameId",     "platformId", "packageName", "osType",
                                      "deviceName", "sdkVersion", "devicesInfo"};

bool isUuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

bool isNonce(const std::string& text) {
    if (text.size() != 5 || text[0] == '0') return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The path below "scheme://host:port" of a root URL ("" for none).
std::string pathOfRoot(const std::string& root) {
    auto scheme = root.find("://");
    if (scheme == std::string::npos) return "";
    auto slash = root.find('/', scheme + 3);
    if (slash == std::string::npos) return "";
    std::string path = root.substr(slash);
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

// The signed fields of a signed endpoint, in signing order.
std::vector<std::string> signedFields(const std::string& endpoint) {
    if (endpoint == "/role/index") return {"super_user_id", "game_id", "service_id"};
    if (endpoint == "/order/index") return {"super_user_id", "platform_id", "game_order_sn", "game_id"};
    if (endpoint == "/pay/index") return {"order_id", "pay_type"};
    return {};
}


}  // namespace

struct AccountServerStandIn::Impl {
    Options options;
    DevServer* server = nullptr;
    ReplyScript<RecordedRequest> script;
    std::mutex mutex;
    long nextOrder = 1;
    std::map<std::string, std::string> accounts;  // the publisher's account ids by channel user
    // What the mall remembers of the run, with the publisher's orders that pay its offers.
    MallMemory memory;
    // The orders whose payment the server took.
    std::mutex paymentMutex;
    std::set<std::string> taken;
    // The last text sent with the server's address in it, and the text it was made from
    // (held, so that its address is not taken by another): a script's reply asked again is
    // not rewritten again.
    std::shared_ptr<const std::string> basedFrom, based;

    // The text with "{base}" replaced by the server's address.
    std::shared_ptr<const std::string> withBase(std::shared_ptr<const std::string> body) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (basedFrom == body) return based;
        }
        auto out = std::make_shared<const std::string>(withServerAddress(*body, server->baseUrl()));
        std::lock_guard<std::mutex> lock(mutex);
        basedFrom = std::move(body);
        based = out;
        return out;
    }

    // Why the request is refused; "" when it is accepted.
    std::string check(const Request& req, const std::string& endpoint, bool mall) const {
        // The pay page is opened by a web view or a browser, which send no SDK headers:
        // only its signature counts.
        if (mall || endpoint != "/pay/index") {
            for (const char* name : kCommonHeaders)
                if (req.header(name).empty()) return std::string("missing header ") + name;
            if (req.header("osType") != "2") return "osType is not 2";
            if (!isUuidText(req.header("devicesInfo"))) return "devicesInfo is no UUID";
        }
        if (req.method == "POST") {
            if (req.header("Content-Type") != "application/x-www-form-urlencoded") return "not a form";
            if (req.header("Content-Length") != std::to_string(req.body.size())) return "wrong Content-Length";
        }
        std::vector<std::string> fields =
            mall ? mallSignedFields(req.method, endpoint, req.hasParam("menu_id")) : signedFields(endpoint);
        if (fields.empty()) return "";
        std::string nonce = req.param("random");
        if (!isNonce(nonce)) return "bad random";
        std::string joined;
        for (const auto& field : fields) joined += req.param(field);
        if (req.param("sign") != expectedSign(joined, nonce, mall ? options.mallSignKey : options.signKey))
            return "sign mismatch";
        return "";
    }

    // The publisher's account of a channel user ("uid" of the login): the first user logged
    // in is 10001, the next 10002, ...
    std::string accountOf(const std::string& uid) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = accounts.find(uid);
        if (it == accounts.end())
            it = accounts.emplace(uid, std::to_string(10001 + static_cast<long>(accounts.size()))).first;
        return it->second;
    }

    std::string defaultReply(const std::string& endpoint, const RecordedRequest& request) {
        if (endpoint == "/init") return R"({"code":200,"msg":"success","data":{"extend_status":"0","notice_data":{}}})";
        if (endpoint == "/login/index") {
            const std::string id = accountOf(request.field("uid"));
            return R"({"code":200,"msg":"success","data":{"super_user_id":")" + id + R"(","token":"tk-standin-)" +
                   id + R"("}})";
        }
        if (endpoint == "/role/index") return R"({"code":200,"msg":"success","data":{"role_id":"90001"}})";
        if (endpoint == "/order/index") {
            std::lock_guard<std::mutex> lock(mutex);
            return R"({"code":200,"msg":"success","data":{"order_id":"SO)" + std::to_string(nextOrder++) +
                   R"(","extend_status":"0"}})";
        }
        if (endpoint == "/notice/index")
            return R"({"code":200,"msg":"success","data":{"title":"适龄提示","content":"本游戏适合12岁以上的玩家进入。"}})";
        // An order is paid once the server has taken its payment, not before.
        if (endpoint == "/checkorder/index")
            return tookPayment(request.field("order_id")) ? R"({"code":200,"msg":"success","data":[]})"
                                                          : R"({"code":400,"msg":"订单未支付","data":[]})";
        return R"({"code":200,"msg":"success","data":[]})";
    }

    bool takePayment(const std::string& orderId) {
        std::lock_guard<std::mutex> lock(paymentMutex);
        if (!memory.orderPaid(orderId, mallData())) return false;
        taken.insert(orderId);
        return true;
    }
    bool tookPayment(const std::string& orderId) {
        std::lock_guard<std::mutex> lock(paymentMutex);
        return taken.count(orderId) > 0;
    }

    static void page(Response& res, int status, const std::string& text) {
        res.status = status;
        res.contentType = "text/html; charset=utf-8";
        res.body =
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + text + "</body></html>";
    }

    // The pay page of an order the server made. WeChat Pay ("2") sends the page on to the
    // WeChat app, with what its payment company needs to tell the server of the payment:
    // the order, its money and the server's notice address (the stand-in's payment app
    // sends that notice when it pays). Alipay's page is a plain page.
    void payPage(const RecordedRequest& rec, Response& res) {
        const std::string orderId = rec.field("order_id");
        const auto made = memory.order(orderId, mallData());
        if (!made) return page(res, 404, "订单不存在");
        if (made->paid) return page(res, 200, tookPayment(orderId) ? "订单已支付" : "订单已关闭");
        if (rec.field("pay_type") != "2") return page(res, 200, "pay page");
        const std::string notice = server->baseUrl() + options.accountPrefix + kPayNotice;
        res.status = 302;
        res.setHeader("Location", "weixin://wap/pay?prepayid=" + encodeQueryValue(orderId) +
                                      "&out_trade_no=" + encodeQueryValue(orderId) +
                                      "&total_amount=" + json::yuan(made->money) +
                                      "&notify_url=" + encodeQueryValue(notice));
    }

    // The payment company's notice of a paid order: "success" once the server took the
    // payment of the order's own money (told again of it, it answers the same), else "fail".
    void payNotice(const Request& req, Response& res) {
        RecordedRequest rec;
        static_cast<devserver::RecordedRequest&>(rec) = devserver::RecordedRequest::of(req, kPayNotice);
        rec.refusal = noticeRefusal(req, rec);
        rec.accepted = rec.refusal.empty();
        script.record(rec);
        res.status = rec.accepted ? 200 : 400;
        res.body = rec.accepted ? "success" : "fail";
    }
    // Why a notice pays nothing, or "" once the order's payment is taken. Only a notice
    // signed with the company's key is its word.
    std::string noticeRefusal(const Request& req, const RecordedRequest& rec) {
        if (std::string forged = paymentnotices::refusal(req, options.noticeKey); !forged.empty()) return forged;
        if (rec.field("trade_status") != "TRADE_SUCCESS") return "not a payment";
        const std::string orderId = rec.field("out_trade_no");
        const auto made = memory.order(orderId, mallData());
        if (!made) return "no such order";
        if (!rec.hasField("total_amount") || json::cents(rec.field("total_amount")) != made->money)
            return "not the order's money";
        if (!takePayment(orderId) && !tookPayment(orderId)) return "the order cannot be paid";
        return "";
    }

    static std::string defaultMallReply(const std::string& endpoint) {
        if (endpoint == "/report/boot")
            return R"({"code":200,"msg":"success","data":{"menu_list":[{"menu_id":"11","first_times":0},)"
                   R"({"menu_id":"12","first_times":0},{"menu_id":"15","first_times":0},)"
                   R"({"menu_id":"3","first_times":0},{"menu_id":"18","first_times":0},)"
                   R"({"menu_id":"20","first_times":0}],"level_list":[]}})";
        if (endpoint == "/boot/level")
            return R"({"code":200,"msg":"success","data":{"money":"6","title":"等级礼包","items":[)"
                   R"({"amount":10,"desc":"元宝","mid":"101","bind":1,"type":1,"name":"元宝","icon":""}]}})";
        if (endpoint == "/boot/luck") return R"({"code":200,"msg":"领取成功","data":[]})";
        return R"({"code":200,"msg":"success","data":[]})";
    }

    // What the script answers a mall data request (a menu's data by its id, the coin
    // shop's balance or gifts), without answering one.
    std::string scriptData(const std::string& endpoint, const std::string& menuId) {
        RecordedRequest request;
        request.path = endpoint;
        request.method = endpoint == "/newmenu/index" ? "GET" : "POST";
        if (!menuId.empty()) request.fields.emplace_back("menu_id", menuId);
        auto reply = script.peekReplyFor(request);
        return reply && !reply->json.empty() ? reply->json : defaultMallReply(endpoint);
    }

    MallMemory::ScriptData mallData() {
        return [this](const std::string& path, const std::string& menuId) { return scriptData(path, menuId); };
    }

    void serve(const Request& req, Response& res, const std::string& endpoint, bool mall = false) {
        RecordedRequest rec;
        static_cast<devserver::RecordedRequest&>(rec) = devserver::RecordedRequest::of(req, endpoint);
        rec.refusal = check(req, endpoint, mall);
        rec.accepted = rec.refusal.empty();
        script.record(rec);
        if (!rec.accepted) {
            res.status = 403;
            res.setJson(R"({"code":403,"msg":")" + rec.refusal + R"(","data":[]})");
            return;
        }
        // Remembering the run, an order the server would not make (of no amount, of a mall
        // order at another price than its offer's, or one that is paid) is refused in the
        // reply's envelope, which the SDK shows.
        if (!mall && endpoint == "/order/index")
            if (auto refused = memory.orderRefusal(rec, mallData())) {
                res.setJson(std::move(*refused));
                return;
            }
        static const auto kUnscripted = std::make_shared<const ScriptedReply>();
        auto reply = script.replyFor(rec);
        if (!reply && !mall && endpoint == "/pay/index") return payPage(rec, res);
        if (!reply) reply = kUnscripted;
        // The script's text is sent as it stands unless it has to change: a reply of a long
        // list is neither copied nor rewritten more than once per request.
        std::shared_ptr<const std::string> body =
            !reply->json.empty() ? std::shared_ptr<const std::string>(reply, &reply->json)
                                 : std::make_shared<const std::string>(mall ? defaultMallReply(endpoint)
                                                                            : defaultReply(endpoint, rec));
        // The mall remembers the run: its data shows what was claimed, drawn, exchanged and
        // bought, and an action the run's state does not allow is refused. A reply that
        // fails on the wire changes nothing.
        if (mall && reply->status == 200 && !reply->garbage && !reply->closeConnection) {
            std::string answered = memory.answer(rec, *body, mallData());
            // Unchanged, the script's own text goes (and its rewrite with the address is kept
            // for the next request), rather than a copy of it per request.
            if (answered != *body) body = std::make_shared<const std::string>(std::move(answered));
        }
        if (!mall && endpoint == "/order/index" && reply->status == 200) memory.rememberOrder(rec, *body);
        // Replies may name the server's own address (pictures of the demo's data set).
        if (server && body->find("{base}") != std::string::npos) body = withBase(std::move(body));
        applyScriptedReply(*reply, std::move(body), endpoint == "/pay/index" ? "text/html" : "application/json", res);
    }
};

AccountServerStandIn::AccountServerStandIn(DevServer& server, Options options) : impl_(std::make_shared<Impl>()) {
    impl_->options = std::move(options);
    impl_->server = &server;
    const char* account[][2] = {{"POST", "/init"},       {"POST", "/login/index"}, {"POST", "/login/enter"},
                                {"POST", "/role/index"}, {"POST", "/order/index"}, {"GET", "/checkorder/index"},
                                {"GET", "/pay/index"}};
    const char* mall[] = {"/notice/index", "/usertrumpet/index"};
    // The handlers keep the script alive for as long as the server may call them.
    auto add = [&](const std::string& method, const std::string& prefix, const std::string& endpoint) {
        server.handle(method, prefix + endpoint,
                      [impl = impl_, endpoint](const Request& req, Response& res) { impl->serve(req, res, endpoint); });
    };
    for (const auto& [method, endpoint] : account) add(method, impl_->options.accountPrefix, endpoint);
    server.handle("POST", impl_->options.accountPrefix + kPayNotice,
                  [impl = impl_](const Request& req, Response& res) { impl->payNotice(req, res); });
    for (const char* endpoint : mall) add("GET", impl_->options.mallPrefix, endpoint);
    // Every other path below the mall root is a mall endpoint.
    for (const char* method : {"GET", "POST"})
        server.handle(method, impl_->options.mallPrefix + "(/.+)", [impl = impl_](const Request& req, Response& res) {
            impl->serve(req, res, req.matches.empty() ? req.path : req.matches[0], true);
        });
}

AccountServerStandIn::~AccountServerStandIn() = default;

bool AccountServerStandIn::optionsFromSettingsFile(const std::string& path, Options& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    auto string = [&](const char* section, const char* key) -> std::string {
        auto s = doc.FindMember(section);
        if (s == doc.MemberEnd() || !s->value.IsObject()) return "";
        auto v = s->value.FindMember(key);
        return v != s->value.MemberEnd() && v->value.IsString() ? v->value.GetString() : "";
    };
    out.signKey = string("publisher", "signKey");
    out.mallSignKey = string("mall", "signKey");
    out.noticeKey = string("paymentApp", "noticeKey");
    // Roots left out keep the stand-in's own paths.
    if (std::string root = string("publisher", "accountServerRoot"); !root.empty()) out.accountPrefix = pathOfRoot(root);
    if (std::string root = string("mall", "serverRoot"); !root.empty()) out.mallPrefix = pathOfRoot(root);
    return !out.signKey.empty();
}

const AccountServerStandIn::Options& AccountServerStandIn::options() const { return impl_->options; }

void AccountServerStandIn::setReply(const std::string& endpoint, ScriptedReply reply) {
    impl_->script.setReply(endpoint, std::move(reply));
}

void AccountServerStandIn::setReply(const std::string& endpoint, const std::string& json) {
    ScriptedReply reply;
    reply.json = json;
    setReply(endpoint, std::move(reply));
}

void AccountServerStandIn::queueReply(const std::string& endpoint, ScriptedReply reply) {
    impl_->script.queueReply(endpoint, std::move(reply));
}

void AccountServerStandIn::setHandler(const std::string& endpoint, Handler handler) {
    impl_->script.setHandler(endpoint, std::move(handler));
}

void AccountServerStandIn::setReplyWhen(const std::string& endpoint, const std::string& field,
                                        const std::string& value, ScriptedReply reply) {
    impl_->script.setReplyWhen(endpoint, field, value, std::move(reply));
}

void AccountServerStandIn::reset() {
    impl_->script.reset();
    impl_->memory.reset();
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->accounts.clear();
    }
    std::lock_guard<std::mutex> lock(impl_->paymentMutex);
    impl_->taken.clear();
}

bool AccountServerStandIn::orderPaid(const std::string& orderId) { return impl_->takePayment(orderId); }

std::optional<AccountServerStandIn::Order> AccountServerStandIn::order(const std::string& orderId) const {
    const auto made = impl_->memory.order(orderId, impl_->mallData());
    if (!made) return std::nullopt;
    Order out{made->money, "", made->mallOrder, made->paid};
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (const auto& [user, id] : impl_->accounts)
        if (id == made->player) out.channelUser = user;
    return out;
}

void AccountServerStandIn::setRemembersRun(bool on) { impl_->memory.setRemembersRun(on); }

std::vector<AccountServerStandIn::RecordedRequest> AccountServerStandIn::requests() const {
    return impl_->script.requests();
}

std::vector<AccountServerStandIn::RecordedRequest> AccountServerStandIn::requests(const std::string& endpoint) const {
    return impl_->script.requests(endpoint);
}

std::optional<AccountServerStandIn::RecordedRequest> AccountServerStandIn::lastRequest(
    const std::string& endpoint) const {
    return impl_->script.lastRequest(endpoint);
}

int AccountServerStandIn::count(const std::string& endpoint) const { return impl_->script.count(endpoint); }

std::vector<std::string> AccountServerStandIn::mallSignedFields(const std::string& method, const std::string& endpoint,
                                                               bool hasMenuId) {
    if (endpoint == "/report/online") return {"game_id", "role_id", "server_id", "super_user_id"};
    if (endpoint == "/boot/level") return {"game_id", "role_id", "server_id", "platform_id", "level"};
    if (method != "POST" || endpoint == "/crash/index") return {};
    // The body sends the publisher's role id as role_id and the game's as player_id.
    std::vector<std::string> fields = {"platform_id", "super_user_id", "role_id", "player_id",
                                       "server_id",   "game_id",       "remarks"};
    if (hasMenuId) fields.insert(fields.begin(), {"menu_id", "good_id"});
    return fields;
}

std::string AccountServerStandIn::expectedSign(const std::string& joinedValues, const std::string& nonce,
                                               const std::string& key) {
    std::string text = joinedValues + nonce + key;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char buf[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", digest[i]);
        hex += buf;
    }
    return hex;
}

}  // namespace devserver
