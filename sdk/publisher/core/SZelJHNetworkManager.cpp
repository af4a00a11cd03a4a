#include "sdk/publisher/core/SZelJHNetworkManager.h"

#include <memory>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Settings.h"
#include "platform/net/URLSession.h"
#include "platform/ui/HUD.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"
#include "sdk/publisher/core/ZelJHUUID.h"
#include "sdk/publisher/core/libZelJHLightChannel.h"

namespace publisher {
namespace {

double requestTimeout() { return foundation::Settings::shared().number("publisher.requestTimeout", 3.0); }

void setCommonHeaders(net::URLRequest& request) {
    const foundation::Settings& settings = foundation::Settings::shared();
    request.setValue(ZelJHFunDataFormat::ZelJHGetGameID(), "gameId");
    request.setValue(libZelJHLightChannel::sharedInstance()->platformId(), "platformId");
    request.setValue(foundation::Bundle::mainBundle().bundleIdentifier(), "packageName");
    request.setValue(settings.string("publisher.osType", "2"), "osType");
    request.setValue(ZelJHFunDataFormat::getCurrentDeviceModel(), "deviceName");
    request.setValue(settings.string("publisher.sdkVersion", "2.3.0"), "sdkVersion");
    request.setValue(ZelJHUUID::uuidForDevice(), "devicesInfo");
}

}  // namespace

void SZelJHNetworkManager::send(const net::URLRequest& request, bool isPost, Success success, Failure failure,
                                Reader reader) {
    // The completion runs once, on the session's own queue. The caller's blocks are moved
    // on to the main queue with the answer, both of them whichever runs, and end there:
    // they may hold the caller's screen (the pay sheet holds itself until its check is
    // answered), whose views, web views among them, must never be released on another
    // thread, as they would be were this queue to let go of its copies last.
    auto task = net::URLSession::sharedSession()->dataTask(
        request, [isPost, success = std::move(success), failure = std::move(failure), reader = std::move(reader)](
                     const std::string& data, std::shared_ptr<const net::HTTPURLResponse> response,
                     const net::URLError& error) mutable {
            // A 2xx answer is parsed (or read by the reader) here, on the loader's delivery
            // queue: a long list is read while the main thread goes on drawing. An answer
            // with another status is a reply too when its body is the server's own refusal,
            // a JSON object whose code is not "200": the caller hears its code and msg.
            // Anything else outside 2xx (a gateway's page, a body that claims success under
            // an error status) is a failure, whose message its status picks.
            const int status = response ? response->statusCode : 0;
            std::shared_ptr<const foundation::Value> reply;
            if (!error.isError() && status >= 200 && status <= 299) {
                reply = std::make_shared<const foundation::Value>(
                    reader ? reader(data) : ZelJHFunDataFormat::dictionaryWithJsonString(data));
            } else if (!error.isError() && response) {
                foundation::Value refusal = ZelJHFunDataFormat::dictionaryWithJsonString(data);
                if (refusal.isDictionary() && !SZelJHNetworkManager::isSuccess(refusal))
                    reply = std::make_shared<const foundation::Value>(std::move(refusal));
            }
            if (!reply) {
                const long code = error.isError() ? error.code : status;
                foundation::dispatch::mainQueue()->async([success = std::move(success), failure = std::move(failure),
                                                          code] {
                    // A code without a message of its own (401) still fails with a text:
                    // the callers show it, and an empty box tells the player nothing.
                    if (failure)
                        failure(SZelJHNetworkManager::showErrorInfoWithStatusCode(code).value_or(
                            *SZelJHNetworkManager::showErrorInfoWithStatusCode(0)));
                });
                return;
            }
            foundation::dispatch::mainQueue()->async([isPost, success = std::move(success),
                                                      failure = std::move(failure), reply]() mutable {
                if (isPost && SZelJHNetworkManager::textOf((*reply)["code"]) == "400")
                    ui::HUD::showErrorWithStatus(SZelJHNetworkManager::refusalText(*reply));
                if (success) success(*reply);
                // A long reply takes long to free as well: not on the main thread.
                foundation::dispatch::releaseInBackground(std::move(reply));
            });
        });
    task->resume();
}

std::string SZelJHNetworkManager::refusalText(const foundation::Value& reply) {
    const foundation::Value& msg = reply["msg"];
    if (msg.isNumber()) return msg.description();
    if (msg.isString() && !ZelJHFunDataFormat::isBlankString(msg)) return msg.asString();
    return kServerFailureText;
}

std::string SZelJHNetworkManager::dealWithParam(const foundation::Value& params) {
    std::string out;
    if (!params.isDictionary()) return out;
    for (const auto& [key, value] : params.asDictionary()) {
        if (!out.empty()) out += '&';
        out += foundation::percentEncode(key) + "=" + foundation::percentEncode(textOf(value));
    }
    return out;
}

net::URLRequest SZelJHNetworkManager::requestForGet(const std::string& url, const foundation::Value& params,
                                                    double timeout, const HeaderSetter& setHeaders) {
    // The caller's URL text is made safe for a query; the parameters are encoded on their
    // own and appended as they are.
    std::string full = foundation::percentEncodeQueryAllowed(url);
    std::string query = dealWithParam(params);
    if (!query.empty()) full += (full.find('?') == std::string::npos ? "?" : "&") + query;
    net::URLRequest request(full, timeout);
    if (setHeaders) setHeaders(request);
    return request;
}

net::URLRequest SZelJHNetworkManager::requestForPost(const std::string& url, const foundation::Value& params,
                                                     double timeout, const HeaderSetter& setHeaders) {
    net::URLRequest request(url, timeout);
    request.httpMethod = "POST";
    request.httpBody = dealWithParam(params);
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    request.setValue(std::to_string(request.httpBody.size()), "Content-Length");
    if (setHeaders) setHeaders(request);
    return request;
}

net::URLRequest SZelJHNetworkManager::requestForGet(const std::string& url, const foundation::Value& params) {
    return requestForGet(url, params, requestTimeout(), setCommonHeaders);
}

net::URLRequest SZelJHNetworkManager::requestForPost(const std::string& url, const foundation::Value& params) {
    return requestForPost(url, params, requestTimeout(), setCommonHeaders);
}

void SZelJHNetworkManager::getWithURL(const std::string& url, const foundation::Value& params, Success success,
                                      Failure failure) {
    send(requestForGet(url, params), false, std::move(success), std::move(failure));
}

void SZelJHNetworkManager::PostWithURL(const std::string& url, const foundation::Value& params, Success success,
                                       Failure failure) {
    send(requestForPost(url, params), true, std::move(success), std::move(failure));
}

std::optional<std::string> SZelJHNetworkManager::showErrorInfoWithStatusCode(long code) {
    switch (code) {
    case 401: return std::nullopt;
    case 500: return "服务器异常！";
    case -1001: return "网络请求超时，请稍后重试！";
    case -1002: return "不支持的URL！";
    case -1003: return "未能找到指定的服务器！";
    case -1004: return "服务器连接失败！";
    case -1005: return "连接丢失，请稍后重试！";
    case -1009: return "互联网连接似乎是离线！";
    case -1012: return "操作无法完成！";
    default: return "网络请求发生未知错误，请稍后再试！";
    }
}

}  // namespace publisher
