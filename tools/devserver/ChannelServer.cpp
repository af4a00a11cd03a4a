#include "tools/devserver/ChannelServer.h"

#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>

#include "tools/devserver/ChannelAccounts.h"
#include "tools/devserver/ChannelMemory.h"
#include "tools/devserver/ChannelPayments.h"
#include "tools/devserver/ChannelUserCentre.h"
#include "tools/devserver/JsonEdits.h"
#include "tools/devserver/PaymentNotices.h"

namespace devserver {
namespace {

// Upper bound on an inflated request body: 16 << 20 is 16,777,216 bytes.
constexpr std::size_t kMaxRequestText = 16u << 20;

// ASCII case-insensitive comparison, so "Text/HTML" matches "text/html".
bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Drops the parameters and trailing spaces: "text/html ; charset=utf-8" becomes "text/html".
// Leading spaces are kept.
std::string mediaType(const std::string& contentType) {
    std::string t = contentType.substr(0, contentType.find(';'));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

std::string gzipBytes(const std::string& text) {
    z_stream s{};
    // MAX_WBITS + 16 makes zlib write a gzip header and trailer instead of the zlib wrapper.
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
    // Sized from deflateBound plus a margin, so the single Z_FINISH call below can write the whole
    // stream.
    std::string out(deflateBound(&s, static_cast<uLong>(text.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    s.avail_in = static_cast<uInt>(text.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::optional<std::string> gunzipBytes(const std::string& data) {
    z_stream s{};
    // MAX_WBITS + 32 accepts either a gzip or a zlib header.
    if (inflateInit2(&s, MAX_WBITS + 32) != Z_OK) return std::nullopt;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[16384];
    int status = Z_OK;
    // Once the output passes kMaxRequestText the loop stops with status still Z_OK, so an
    // oversized body returns nothing.
    while (status == Z_OK && out.size() <= kMaxRequestText) {
        s.next_out = reinterpret_cast<Bytef*>(buffer);
        s.avail_out = sizeof buffer;
        status = inflate(&s, Z_NO_FLUSH);
        if (status == Z_OK || status == Z_STREAM_END) out.append(buffer, sizeof buffer - s.avail_out);
        // Input used up while output space remains, with the stream not ended, means the data is
        // truncated; forcing Z_BUF_ERROR ends the loop as a failure.
        if (status == Z_OK && s.avail_in == 0 && s.avail_out != 0) status = Z_BUF_ERROR;
    }
    inflateEnd(&s);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

std::string base64Encode(const std::string& bytes) {
    // EVP_EncodeBlock writes four characters per three bytes, plus a terminating NUL. For example,
    // 5 bytes need 4 * ((5 + 2) / 3) = 8 characters plus 1; the resize to n drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> base64Decode(const std::string& text) {
    // Only whole quartets of the standard alphabet are accepted.
    if (text.size() % 4 != 0) return std::nullopt;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=') return std::nullopt;
    std::string out(text.size() / 4 * 3 + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes, so n is always a multiple of three. "QQ=="
    // gives n = 3, and removing the 2 padding bytes leaves 1 byte.
    std::size_t padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : (!text.empty() && text.back() == '=');
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

// Compact serialization, with no whitespace.
std::string jsonText(const rapidjson::Value& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The members of a JSON object as keys and texts; false when the text is no object.
bool objectFields(const std::string& json, std::vector<std::pair<std::string, std::string>>& out) {
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    for (const auto& m : doc.GetObject()) {
        std::string key(m.name.GetString(), m.name.GetStringLength());
        // String members keep their raw text; other values become JSON text. {"z":"a","p":5} gives
        // ("z","a") and ("p","5").
        out.emplace_back(key, m.value.IsString() ? std::string(m.value.GetString(), m.value.GetStringLength())
                                                 : jsonText(m.value));
    }
    return true;
}

// The pay desk's WeChat page: the order's amount and its pay button, or that it is paid.
// The button fills the page's middle, where a tap at the page's centre finds it whatever
// its size. The order goes in the button's address percent-encoded, the amount as the
// memory wrote it (a number): nothing of the request's text reaches the page's HTML as
// it came.
std::string weChatPage(const std::string& order, const std::string& amount, bool paid) {
    // With an empty amount (an order the memory does not track) the price line is left blank.
    std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, "
        "initial-scale=1\"><title>微信支付</title></head>"
        "<body style=\"margin:0;font-family:sans-serif;background:#f2f2f2;color:#333\">"
        "<div style=\"background:#07c160;color:#fff;padding:12px 16px;font-size:20px\">微信支付</div>"
        "<div style=\"background:#fff;margin:8px 12px;padding:10px 16px;border-radius:8px\">"
        "<div style=\"color:#888;font-size:14px\">付款给 示例游戏</div>"
        "<div style=\"font-size:24px;font-weight:bold;margin-top:4px\">" +
        (amount.empty() ? std::string() : "¥" + amount) + "</div></div>";
    if (paid)
        return page +
               "<div style=\"position:fixed;left:12px;right:12px;top:40%;text-align:center;font-size:20px;"
               "color:#07c160\">支付成功，请返回游戏</div></body></html>";
    // The button posts back to the same address, which weChatDesk treats as the payment.
    return page + "<form method=\"post\" action=\"/paydesk/wechat?order=" + encodeQueryValue(order) +
           "\"><button type=\"submit\" style=\"position:fixed;left:0;right:0;top:40%;bottom:25%;border:0;"
           "background:transparent\"><span style=\"display:block;margin:0 "
           "12px;padding:14px;border-radius:8px;"
           "background:#07c160;color:#fff;font-size:18px\">确认支付</span></button>"
           "</form></body></html>";
}

}  // namespace

struct ChannelServer::Impl {
    Options options;
    DevServer* server = nullptr;
    ReplyScript<RecordedRequest> script;
    // Read by every request without a lock, so they can be switched while the server runs.
    std::atomic<bool> accountStandIn{false};
    // What the demo's server remembers of the run (with the account stand-in on).
    std::atomic<bool> remembers{false};
    // The payment company's notice key (set before the server starts).
    std::string noticeKey;
    // The lists of the stand-in's own, which every account starts from.
    channelusercentre::Lists lists;
    // Declared after script and lists, so both exist when the memory's sources capture them. The
    // memory asks this Impl for the current pay-way list and sub-account list through these
    // lambdas.
    ChannelMemory memory{ChannelMemory::Sources{&lists, [this] { return payWays(); },
                                                [this](const std::string& user) { return subAccounts(user); }}};
    // Guards pictures, which setPictures writes and every reply with a picture placeholder reads.
    mutable std::mutex picturesMutex;
    std::string pictures;

    void record(const RecordedRequest& request) { script.record(request); }

    // What the pay-way list answers now (the script's reply, else the stand-in's own),
    // without answering a request.
    std::string payWays() {
        RecordedRequest request;
        request.path = channel::endpoint::payBillionGetPayWayios;
        request.transport = channel::Transport::Encoded;
        if (auto reply = script.peekReplyFor(request); reply && !reply->json.empty()) return reply->json;
        auto own = channelpayments::defaultReply(request);
        return own ? own->json : std::string();
    }

    // What the account's sub-account list answers now (the script's reply, else the
    // stand-in's own), without answering a request.
    std::string subAccounts(const std::string& user) {
        RecordedRequest request;
        request.path = channel::endpoint::loginxiaoXiaohao;
        request.transport = channel::Transport::Encoded;
        // The sub-account list is looked up for the user given as field "z".
        request.fields = {{"z", user}};
        if (auto reply = script.peekReplyFor(request); reply && !reply->json.empty()) return reply->json;
        auto own = channelaccounts::defaultReply(request);
        return own ? own->json : std::string();
    }

    // The stand-in's own lists name their pictures "{pictures}/NAME": in the pictures'
    // folder when one is set, else none ("").
    std::string withPictures(std::string text) const {
        static const std::string kToken = "{pictures}/";
        std::string folder;
        {
            std::lock_guard<std::mutex> lock(picturesMutex);
            folder = pictures;
        }
        // With folder "/p", "{pictures}/a.png" becomes "/p/a.png", and the search resumes after
        // the inserted folder. With no folder, "\"{pictures}/a.png\"" becomes "\"\"", and the
        // search resumes where the token was.
        for (std::size_t at = text.find(kToken); at != std::string::npos; at = text.find(kToken, at)) {
            if (folder.empty()) {
                // The name goes too, up to its closing quote.
                const std::size_t end = text.find('"', at);
                text.erase(at, end == std::string::npos ? std::string::npos : end - at);
            } else {
                text.replace(at, kToken.size(), folder + "/");
                at += folder.size() + 1;
            }
        }
        return text;
    }

    // The pay desk's record of a request: its path below the server's root
    // ("paydesk/wechat") and its fields.
    void recordDesk(const Request& req, const std::string& path) {
        RecordedRequest rec;
        // Copies the generic record part (method, headers, body and fields of the path), then
        // marks it WebPage. serve's memory step skips WebPage requests.
        static_cast<devserver::RecordedRequest&>(rec) = devserver::RecordedRequest::of(req, path);
        rec.transport = channel::Transport::WebPage;
        record(rec);
    }

    // The order the payment company paid (for the amount it names, when it names one): the
    // memory marks it paid and the publisher's server hears of it. False when the run knows
    // no such order or the amount is not the order's.
    bool payOrder(const std::string& order, const std::optional<std::string>& amount = std::nullopt) {
        // With no remembered run there are no orders to check, so every payment is taken.
        if (!(accountStandIn && remembers)) return true;
        if (memory.pay(order, amount)) return true;
        // A notice told again of an order paid already is answered as before.
        const auto placed = memory.placedOrder(order);
        // A repeated notice succeeds only when the order is already paid and, if an amount is
        // named, it matches the order's amount in cents.
        return placed && placed->paid && (!amount || json::cents(*amount) == json::cents(placed->amount));
    }

    // GET: the WeChat page of an order; POST: its pay button, which pays the order.
    void weChatDesk(const Request& req, Response& res) {
        recordDesk(req, "paydesk/wechat");
        const std::string order = req.param("order");
        res.contentType = "text/html; charset=utf-8";
        const bool knowsOrders = accountStandIn && remembers;
        const auto placed = memory.placedOrder(order);
        // A 404 goes to an empty order, to an order the remembered run does not know, or to a POST
        // whose payment fails. Without memory, any non-empty order shows a page with no amount.
        if (order.empty() || (knowsOrders && !placed) || (req.method == "POST" && !payOrder(order))) {
            res.status = 404;
            res.body =
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>订单不存在</body></html>";
            return;
        }
        // A POST that got this far has paid the order, so it shows the paid page.
        res.body = weChatPage(order, placed ? placed->amount : std::string(),
                              req.method == "POST" || (placed && placed->paid));
    }

    // The payment company's notice of an Alipay order: "success" once the order is paid, for
    // the order's own amount. Only a notice signed with the company's key is its word.
    void payNotice(const Request& req, Response& res) {
        recordDesk(req, "paydesk/notify");
        // The checks short-circuit: payOrder, which pays, runs only when the notice's signature,
        // status, order id and amount all pass.
        const bool ok = paymentnotices::refusal(req, noticeKey).empty() &&
                        req.param("trade_status") == "TRADE_SUCCESS" && !req.param("out_trade_no").empty() &&
                        req.hasParam("total_amount") &&
                        payOrder(req.param("out_trade_no"), req.param("total_amount"));
        res.status = ok ? 200 : 400;
        res.body = ok ? "success" : "fail";
    }

    void serve(const Request& req, Response& res) {
        RecordedRequest rec;
        rec.path = req.matches.empty() ? std::string() : req.matches[0];
        rec.method = req.method;
        rec.headers = req.headers;
        rec.body = req.body;
        const channel::EndpointPath* endpoint = channel::endpoint::find(rec.path);
        // An unknown path is recorded as Form transport and answered 404.
        rec.transport = endpoint ? endpoint->transport : channel::Transport::Form;
        if (!endpoint) {
            record(rec);
            res.status = 404;
            return;
        }
        if (rec.transport == channel::Transport::Encoded) {
            // An Encoded request must be a POST with media type text/html. Anything else is
            // recorded and refused with 415 before its body is read.
            if (req.method != "POST" || !sameText(mediaType(req.header("Content-Type")), "text/html")) {
                record(rec);
                res.status = 415;
                return;
            }
            auto json = decodeRequest(req.body, options.keyTable);
            // Decoded only when the body decodes to a JSON object. JSON that is not an object is
            // still kept in rec.json for inspection, then refused with 400.
            rec.decoded = json && objectFields(*json, rec.fields);
            if (json) rec.json = *json;
            if (!rec.decoded) {
                record(rec);
                res.status = 400;
                return;
            }
        } else {
            rec.fields = req.params;
            rec.decoded = true;
        }
        if (channelaccounts::knows(rec.path)) rec.keyProblem = channelaccounts::keyProblem(rec);
        else if (channelusercentre::knows(rec.path)) rec.keyProblem = channelusercentre::keyProblem(rec);
        else rec.keyProblem = channelpayments::keyProblem(rec);
        // Recorded before a reply is chosen, so a request that later gets a 404 still shows in
        // requests().
        record(rec);

        std::shared_ptr<const Reply> reply;
        auto own = [](std::optional<Reply> r) { return r ? std::make_shared<const Reply>(std::move(*r)) : nullptr; };
        if (accountStandIn && !rec.keyProblem.empty()) reply = own(channelaccounts::badKeysReply(rec.keyProblem));
        else if (accountStandIn && remembers) reply = own(memory.refusal(rec));
        if (!reply) reply = script.replyFor(rec);
        if (!reply && accountStandIn) reply = own(channelaccounts::defaultReply(rec));
        if (!reply && accountStandIn) reply = own(channelpayments::defaultReply(rec));
        if (!reply && accountStandIn) reply = own(channelusercentre::defaultReply(rec, lists));
        if (!reply) {
            res.status = 404;
            return;
        }
        // The server remembers what the answered request changed; a reply that fails on
        // the wire changes nothing.
        if (accountStandIn && remembers && rec.keyProblem.empty() && reply->status == 200 &&
            !reply->garbage && !reply->closeConnection && rec.transport != channel::Transport::WebPage) {
            // The script's reply is shared and const, so the figures go into a copy.
            auto changed = std::make_shared<Reply>(*reply);
            changed->json = memory.answer(rec, std::move(changed->json));
            reply = std::move(changed);
        }
        // Replies may name the server's own address (the data set's pictures and pages) and
        // the folder of the list pictures; any other is sent from the script's own text,
        // without a copy.
        if (reply->json.find("{base}") != std::string::npos || reply->json.find("{pictures}/") != std::string::npos) {
            auto changed = std::make_shared<Reply>(*reply);
            // The pictures folder is filled in first, then "{base}" is replaced with the server's
            // address.
            changed->json = withServerAddress(withPictures(std::move(changed->json)), server->baseUrl());
            reply = std::move(changed);
        }
        bool encoded = rec.transport == channel::Transport::Encoded;
        auto body = encoded ? std::make_shared<const std::string>(encodeReply(reply->json, options.keyTable))
                            : std::shared_ptr<const std::string>(reply, &reply->json);
        std::string contentType = rec.transport == channel::Transport::Form ? "application/json" : "text/html";
        applyScriptedReply(*reply, std::move(body), std::move(contentType), res);
    }
};

ChannelServer::ChannelServer(DevServer& server) : ChannelServer(server, Options()) {}

// The handlers hold copies of impl_, so Impl stays alive for as long as the DevServer keeps them.
ChannelServer::ChannelServer(DevServer& server, Options options) : impl_(std::make_shared<Impl>()) {
    impl_->options = std::move(options);
    impl_->server = &server;
    // Every path under the prefix, by GET or POST, goes to serve; the captured group is the
    // channel path.
    std::string pattern = impl_->options.prefix + "(.*)";
    auto serve = [impl = impl_](const Request& req, Response& res) { impl->serve(req, res); };
    server.get(pattern, serve);
    server.post(pattern, serve);
    // The pay desk: the payment company's side of the orders the stand-in places.
    auto desk = [impl = impl_](const Request& req, Response& res) { impl->weChatDesk(req, res); };
    // The pay desk lives at the server's root, not under the prefix.
    server.get("/paydesk/wechat", desk);
    server.post("/paydesk/wechat", desk);
    server.post("/paydesk/notify",
                [impl = impl_](const Request& req, Response& res) { impl->payNotice(req, res); });
}

ChannelServer::~ChannelServer() = default;

void ChannelServer::setReply(const std::string& path, Reply reply) { impl_->script.setReply(path, std::move(reply)); }

void ChannelServer::setReply(const std::string& path, const std::string& json) {
    Reply reply;
    reply.json = json;
    setReply(path, std::move(reply));
}

void ChannelServer::queueReply(const std::string& path, Reply reply) { impl_->script.queueReply(path, std::move(reply)); }

void ChannelServer::setHandler(const std::string& path, Handler handler) {
    impl_->script.setHandler(path, std::move(handler));
}

void ChannelServer::setReplyWhen(const std::string& path, const std::string& field, const std::string& value,
                                 Reply reply) {
    impl_->script.setReplyWhen(path, field, value, std::move(reply));
}

void ChannelServer::setAccountStandIn(bool on) { impl_->accountStandIn = on; }

void ChannelServer::setRemembersRun(bool on) { impl_->remembers = on; }

void ChannelServer::setNoticeKey(std::string key) { impl_->noticeKey = std::move(key); }

void ChannelServer::reset() {
    impl_->script.reset();
    impl_->lists.reset();
    impl_->memory.reset();
}

void ChannelServer::setOrderLookup(OrderLookup lookup) { impl_->memory.setOrderLookup(std::move(lookup)); }

bool ChannelServer::setList(const std::string& key, const std::string& entries, std::string& error) {
    return impl_->lists.give(key, entries, error);
}

void ChannelServer::addAccount(const std::string& name, const std::string& password) {
    impl_->memory.addAccount(name, password);
}

bool ChannelServer::realNameChecked(const std::string& name) const { return impl_->memory.realNameChecked(name); }

void ChannelServer::setPictures(const std::string& folder) {
    std::lock_guard<std::mutex> lock(impl_->picturesMutex);
    impl_->pictures = folder;
}

void ChannelServer::setPaymentListener(PaymentListener listener) {
    impl_->memory.setPaymentListener(std::move(listener));
}

// The file's top-level object maps each path to its reply, and each value's JSON text becomes that
// path's fixed reply. Nothing is set when the file cannot be read or is not an object.
bool ChannelServer::loadReplies(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    for (const auto& m : doc.GetObject()) setReply(m.name.GetString(), jsonText(m.value));
    return true;
}

std::vector<ChannelServer::RecordedRequest> ChannelServer::requests() const { return impl_->script.requests(); }

std::vector<ChannelServer::RecordedRequest> ChannelServer::requests(const std::string& path) const {
    return impl_->script.requests(path);
}

std::optional<ChannelServer::RecordedRequest> ChannelServer::lastRequest(const std::string& path) const {
    return impl_->script.lastRequest(path);
}

int ChannelServer::count(const std::string& path) const { return impl_->script.count(path); }

// Includes the prefix, unlike DevServer::baseUrl.
std::string ChannelServer::baseUrl() const { return impl_->server->baseUrl() + impl_->options.prefix; }

std::u16string ChannelServer::testKeyTable() { return u"ApE3U9CMwlqnRbWhXem6HVuTYZzcd0jvrKQJBG7L8y1oDxifa2N/OFPSk45gst+I"; }

// Each Base64 character's code is added to the table unit at the same index modulo the table's
// size. With a table whose first unit were 100, a leading 'e' (101) would be written as "201". The
// numbers are joined by "_", wrapped in "x" and "y" and gzipped.
std::string ChannelServer::encodeReply(const std::string& json, const std::u16string& table) {
    std::string base64 = base64Encode(json);
    std::string text = "x";
    for (std::size_t i = 0; i < base64.size(); ++i) {
        if (i) text += '_';
        text += std::to_string(static_cast<int>(base64[i]) + static_cast<int>(table[i % table.size()]));
    }
    text += 'y';
    return gzipBytes(text);
}

std::optional<std::string> ChannelServer::decodeRequest(const std::string& body, const std::u16string& table) {
    auto text = gunzipBytes(body);
    if (!text || text->size() < 2 || text->front() != 'x' || text->back() != 'y' || table.empty()) return std::nullopt;
    std::string base64;
    std::size_t index = 0;
    std::stringstream parts(text->substr(1, text->size() - 2));
    for (std::string part; std::getline(parts, part, '_'); ++index) {
        // Each part must be 1 to 9 digits, so std::stol cannot overflow. After the table unit is
        // taken off, the value must be 7-bit.
        if (part.empty() || part.size() > 9 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        long unit = std::stol(part) - static_cast<long>(table[index % table.size()]);
        if (unit < 0 || unit > 0x7F) return std::nullopt;
        // The client breaks long Base64 text into lines; the breaks carry no data.
        if (unit != '\r' && unit != '\n') base64 += static_cast<char>(unit);
    }
    return base64Decode(base64);
}

std::string ChannelServer::gzip(const std::string& bytes) { return gzipBytes(bytes); }

std::optional<std::string> ChannelServer::gunzip(const std::string& stream) { return gunzipBytes(stream); }

}  // namespace devserver
