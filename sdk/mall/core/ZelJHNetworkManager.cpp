/*
 * Builds the mall's GET and POST requests on the publisher core's client, adding the mall's
 * headers and a time-out read from settings. Requests go out through sendWithOverlay, which shows
 * the overlay for non-quiet URLs and counts requests until their block runs. Both paths wrap the
 * caller's blocks with forThisLogin. PostWithURL also holds a key in a set of in-flight POSTs, so
 * a repeat is dropped until the first answer removes it. The signing helpers join the values, the
 * nonce and the signing key, hash the result, and store the nonce and sign in the form.
 */
#include "sdk/mall/core/ZelJHNetworkManager.h"

#include <atomic>
#include <set>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "sdk/mall/core/ZelJHDataFormat.h"
#include "sdk/mall/core/ZelPropsSDK.h"
#include "sdk/mall/core/views/ZelJHProgressView.h"
#include "sdk/publisher/core/SZelJHNetworkManager.h"

namespace mall {
namespace {

using publisher::SZelJHNetworkManager;

// The counter goes up on each send and down after the reply's block has run, which gives
// requestsInFlight.
std::atomic<int> inFlight{0};

// The "mall.requestTimeout" setting is read on every request, defaulting to 3 seconds.
double requestTimeout() { return foundation::Settings::shared().number("mall.requestTimeout", 3.0); }

// This is the header step handed to the core's request builders. The osType and sdkVersion
// settings fall back to their literal defaults.
void setCommonHeaders(net::URLRequest& request) {
    const foundation::Settings& settings = foundation::Settings::shared();
    ZelPropsSDK& sdk = ZelPropsSDK::sharedInstance();
    request.setValue(ZelJHDataFormat::ZelJHGetGameID(), "gameId");
    request.setValue(sdk.platformId(), "platformId");
    request.setValue(foundation::Bundle::mainBundle().bundleIdentifier(), "packageName");
    request.setValue(settings.string("mall.osType", "2"), "osType");
    request.setValue(ZelJHDataFormat::getCurrentDeviceModel(), "deviceName");
    request.setValue(settings.string("mall.sdkVersion", "2.3.0"), "sdkVersion");
    request.setValue(sdk.devicesInfo(), "devicesInfo");
}

// Sends the request; the overlay goes away before either block runs.
void sendWithOverlay(const net::URLRequest& request, bool isPost, const std::string& url,
                     ZelJHNetworkManager::Success success, ZelJHNetworkManager::Failure failure,
                     ZelJHNetworkManager::Reader reader = nullptr) {
    // The overlay is shown only for URLs that are not quiet. Both reply blocks dismiss it before
    // the caller's block runs.
    if (!ZelJHNetworkManager::isQuietURL(url, isPost)) ZelJHProgressView::show();
    ++inFlight;
    SZelJHNetworkManager::send(
        request, isPost,
        [success = std::move(success)](const foundation::Value& reply) {
            ZelJHProgressView::dissmiss();
            if (success) success(reply);
            // The count drops after the caller's block, so that block still sees its own request
            // as in flight.
            --inFlight;
        },
        [failure = std::move(failure)](const std::string& message) {
            ZelJHProgressView::dissmiss();
            if (failure) failure(message);
            --inFlight;
        },
        std::move(reader));
}

// A reply that comes after a logout belongs to a login that is gone: the caller's block
// does not run, so it restarts no timer, shows no popup and changes no screen.
template <class Block>
Block forThisLogin(Block block) {
    return ZelPropsSDK::logins().forThisLogin(std::move(block));
}

}  // namespace

int ZelJHNetworkManager::requestsInFlight() { return inFlight.load(); }

bool ZelJHNetworkManager::isQuietURL(const std::string& url, bool isPost) {
    static const char* const kQuiet[] = {"/report/online", "/boot/level", "/crash/index", "/report/boot",
                                         "/newmenu/index", "/shop/gift",  "/shop/index"};
    // The match is a substring anywhere in the URL, so for example ".../shop/index?page=2" is
    // quiet too.
    for (const char* path : kQuiet)
        if (url.find(path) != std::string::npos) return true;
    // The red-dot list is a quiet GET only.
    return !isPost && url.find("/boot/redlist") != std::string::npos;
}

std::string ZelJHNetworkManager::urlForPath(const std::string& path) {
    // The setting and the path are joined as they are, with no separator added.
    return foundation::Settings::shared().string("mall.serverRoot") + path;
}

net::URLRequest ZelJHNetworkManager::requestForGet(const std::string& url, const foundation::Value& params) {
    return SZelJHNetworkManager::requestForGet(url, params, requestTimeout(), setCommonHeaders);
}

net::URLRequest ZelJHNetworkManager::requestForPost(const std::string& url, const foundation::Value& params) {
    return SZelJHNetworkManager::requestForPost(url, params, requestTimeout(), setCommonHeaders);
}

void ZelJHNetworkManager::getWithURL(const std::string& url, const foundation::Value& params, Success success,
                                     Failure failure, Reader reader) {
    // Both blocks are wrapped for the current login before the request is sent.
    sendWithOverlay(requestForGet(url, params), false, url, forThisLogin(std::move(success)),
                    forThisLogin(std::move(failure)), std::move(reader));
}

namespace {

// The POSTs under way, each by its URL and fields without the nonce and the sign: a claim,
// draw, exchange or order that the player's second tap repeats before the first is
// answered is not sent again.
std::set<std::string>& postsInFlight() {
    // One set is shared by every PostWithURL call.
    static std::set<std::string> posts;
    return posts;
}

std::string postKey(const std::string& url, const foundation::Value& params) {
    std::string key = url;
    if (params.isDictionary())
        for (const auto& [name, value] : params.asDictionary())
            if (name != "random" && name != "sign") key += "\n" + name + "=" + SZelJHNetworkManager::textOf(value);
    return key;
}

}  // namespace

void ZelJHNetworkManager::PostWithURL(const std::string& url, const foundation::Value& params, Success success,
                                      Failure failure) {
    std::string key = postKey(url, params);
    // A key already in the set means an identical POST is waiting: nothing is sent, and neither
    // block is called.
    if (!postsInFlight().insert(key).second) {
        foundation::log(foundation::LogLevel::Info, "ZelJH", "the same request is under way; not sent again");
        return;
    }
    sendWithOverlay(
        requestForPost(url, params), true, url,
        [key, success = forThisLogin(std::move(success))](const foundation::Value& reply) {
            // The key is removed outside the login-wrapped block, so it is cleared even when a
            // reply after a logout skips the caller's block. It is removed before that block,
            // which may post the same request again.
            postsInFlight().erase(key);
            if (success) success(reply);
        },
        [key, failure = forThisLogin(std::move(failure))](const std::string& message) {
            postsInFlight().erase(key);
            if (failure) failure(message);
        });
}

std::string mallSignature(const std::vector<std::string>& signValues, const std::string& nonce) {
    std::string text;
    // The values are joined with no separator. For example, "a", "b" with nonce "12345" hashes
    // "ab12345" followed by the key.
    for (const std::string& value : signValues) text += value;
    text += nonce;
    text += foundation::Settings::shared().string("mall.signKey");
    return ZelJHDataFormat::ZelJHMD5WithNSString(text);
}

void addMallSignature(foundation::Value& params, const std::vector<std::string>& signValues) {
    // A fresh nonce is drawn for each signing, so the same fields give a different sign every
    // time.
    std::string nonce = ZelJHDataFormat::ZelJHMD5GetRandomStr();
    params.set("random", nonce);
    params.set("sign", mallSignature(signValues, nonce));
}

namespace {

foundation::Value signedForm(const publisher::ZelJSuperRoleModel& r, const std::string* menuId,
                             const std::string* goodId, const std::string& remarks) {
    std::string gameId = ZelJHDataFormat::ZelJHGetGameID();
    // The body renames the role's fields: superrole_id goes as "role_id", role_id as "player_id"
    // and service_id as "server_id".
    foundation::Value form = foundation::Value::dictionary({{"game_id", gameId},
                                                            {"role_id", r.superrole_id()},
                                                            {"role_name", r.role_name()},
                                                            {"server_id", r.service_id()},
                                                            {"platform_id", r.platform_id()},
                                                            {"super_user_id", r.super_user_id()},
                                                            {"player_id", r.role_id()},
                                                            {"remarks", remarks}});
    // The sign order differs from the body's field order, and the server checks this order.
    std::vector<std::string> values = {r.platform_id(), r.super_user_id(), r.superrole_id(), r.role_id(),
                                       r.service_id(),  gameId,            remarks};
    if (menuId && goodId) {
        form.set("menu_id", *menuId);
        form.set("good_id", *goodId);
        // In the long form, menu_id and good_id are put in front of the role's values, matching
        // the header's order.
        values.insert(values.begin(), {*menuId, *goodId});
    }
    addMallSignature(form, values);
    return form;
}

}  // namespace

foundation::Value mallSignedForm(const publisher::ZelJSuperRoleModel& role, const std::string& menuId,
                                 const std::string& goodId, const std::string& remarks) {
    return signedForm(role, &menuId, &goodId, remarks);
}

foundation::Value mallShortSignedForm(const publisher::ZelJSuperRoleModel& role, const std::string& remarks) {
    return signedForm(role, nullptr, nullptr, remarks);
}

}  // namespace mall
