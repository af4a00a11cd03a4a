#include "sdk/channel/core/ShareVale.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/device/DeviceFacts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/VTKeyChain.h"

namespace channel {
namespace {

using foundation::Value;

std::mutex valeMutex;
std::shared_ptr<ShareVale> sharedVale;

constexpr const char* kLoginStyle = "VT_LoginStyle";
constexpr const char* kUserName = "VT_username";
constexpr const char* kPassWord = "VT_pwd";
constexpr const char* kSid = "VT_sid";
constexpr const char* kIsRz = "VT_isRz";
constexpr const char* kSubUserName = "VT_subUserName";
constexpr const char* kLoginToken = "VT_loginToken";
constexpr const char* kNoticeId = "VT_noticeId";
constexpr const char* kIsNotAutoLogin = "VT_isNotAutoLogin";
constexpr const char* kPtbValue = "VT_ptbValue";
constexpr const char* kSuHomeCount = "VT_suHomeCount";
constexpr const char* kSuGiftCount = "VT_suGiftCount";
constexpr const char* kSuCouponCount = "VT_suCouponCount";

std::shared_ptr<foundation::UserDefaults> defaults() { return foundation::UserDefaults::standardUserDefaults(); }

Value stored(const char* key) { return defaults()->objectForKey(key); }

void store(const char* key, const Value& value) {
    auto d = defaults();
    d->setObject(value, key);
    d->synchronize();
}

// Keeps a configuration value once it has been read; a missing one is read again next time.
template <class Read>
const Value& kept(Value& slot, Read read) {
    if (slot.isNil()) slot = read();
    return slot;
}

}  // namespace

std::shared_ptr<ShareVale> ShareVale::sharedInstance() {
    std::lock_guard<std::mutex> lock(valeMutex);
    if (!sharedVale) sharedVale.reset(new ShareVale());
    return sharedVale;
}

void ShareVale::distroyInstance() {
    std::lock_guard<std::mutex> lock(valeMutex);
    sharedVale.reset();
}

Value ShareVale::getVTPlist() {
    Value plist = foundation::Bundle::mainBundle().propertyListForResource("VT.plist");
    return plist.isDictionary() ? plist : Value();
}

Value ShareVale::plistValue(const char* key) { return getVTPlist()[key]; }

Value ShareVale::readChannelId() {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(foundation::Bundle::mainBundle().bundlePath()) / "VTAppInfo" / "Channel";
    std::error_code ec;
    std::vector<std::string> entries;
    if (fs::is_directory(folder, ec)) {
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(it->path().lexically_relative(folder).generic_string());
    }
    // The listing's order is the file system's; sorted, the choice does not depend on it.
    std::sort(entries.begin(), entries.end());
    std::string name = entries.empty() ? std::string() : entries.front();
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\n'; }), name.end());
    if (!name.empty()) return Value(name);
    return plistValue("VORTA_AGENT");
}

Value ShareVale::appID() { return kept(appID_, [] { return plistValue("VORTA_APPID"); }); }
Value ShareVale::gameID() { return kept(gameID_, [] { return plistValue("VORTA_GAMEID"); }); }
Value ShareVale::appKey() { return kept(appKey_, [] { return plistValue("VORTA_APPKEY"); }); }
Value ShareVale::chanelid() { return kept(chanelid_, readChannelId); }
Value ShareVale::phoneType() {
    return kept(phoneType_, [] { return Value(foundation::Settings::shared().string("channel.phoneType", "3")); });
}
Value ShareVale::version() { return kept(version_, [] { return Value(device::DeviceFacts::systemVersion()); }); }
Value ShareVale::idfaStr() {
    return kept(idfaStr_, [] {
        if (device::DeviceFacts::advertisingTrackingEnabled()) return Value(device::DeviceFacts::advertisingIdentifier());
        return Value(URLEncode::createUUID());
    });
}

unsigned long ShareVale::loginStyle() const { return static_cast<unsigned long>(stored(kLoginStyle).intValue()); }
void ShareVale::setLoginStyle(unsigned long v) { store(kLoginStyle, Value(v)); }
Value ShareVale::userName() const { return stored(kUserName); }
void ShareVale::setUserName(const Value& v) { store(kUserName, v); }
Value ShareVale::sid() const { return stored(kSid); }
void ShareVale::setSid(const Value& v) { store(kSid, v); }
Value ShareVale::isRz() const { return stored(kIsRz); }
void ShareVale::setIsRz(const Value& v) { store(kIsRz, v); }
Value ShareVale::subUserName() const { return stored(kSubUserName); }
void ShareVale::setSubUserName(const Value& v) { store(kSubUserName, v); }
Value ShareVale::noticeId() const { return stored(kNoticeId); }
void ShareVale::setNoticeId(const Value& v) { store(kNoticeId, v); }
bool ShareVale::isNotAutoLogin() const { return stored(kIsNotAutoLogin).boolValue(); }
void ShareVale::setIsNotAutoLogin(bool v) { store(kIsNotAutoLogin, Value(v)); }
Value ShareVale::ptbValue() const { return stored(kPtbValue); }
void ShareVale::setPtbValue(const Value& v) { store(kPtbValue, v); }
long ShareVale::suHomeCount() const { return defaults()->integerForKey(kSuHomeCount); }
void ShareVale::setSuHomeCount(long v) { store(kSuHomeCount, Value(v)); }
long ShareVale::suGiftCount() const { return defaults()->integerForKey(kSuGiftCount); }
void ShareVale::setSuGiftCount(long v) { store(kSuGiftCount, Value(v)); }
long ShareVale::suCouponCount() const { return defaults()->integerForKey(kSuCouponCount); }
void ShareVale::setSuCouponCount(long v) { store(kSuCouponCount, Value(v)); }

// The password and the login token are secrets: the keychain store keeps them, enciphered,
// never the user defaults.
Value ShareVale::passWord() const { return VTKeyChain::load(kPassWord); }
void ShareVale::setPassWord(const Value& v) { VTKeyChain::save(kPassWord, v); }
Value ShareVale::loginToken() const { return VTKeyChain::load(kLoginToken); }
void ShareVale::setLoginToken(const Value& v) { VTKeyChain::save(kLoginToken, v); }

}  // namespace channel
