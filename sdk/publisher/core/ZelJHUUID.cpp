/*
 * Produces the publisher's device id and its helper ids. uuidForDevice passes the device-info
 * fingerprint to deviceIdFromFingerprint, which falls back to the keychain item, then the
 * advertising identifier, then a random UUID, and stores whichever value it picks. The install,
 * keychain and per-run ids each read their store first and make a random UUID only when that store
 * is empty.
 */
#include "sdk/publisher/core/ZelJHUUID.h"

#include <cstdlib>

#include "platform/device/DeviceFacts.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "sdk/publisher/core/ZelJHDeviceInfoUUID.h"
#include "sdk/publisher/core/ZelJHKeyChain.h"

namespace publisher {
namespace {

// The zero UUID counts as invalid because uuidForIDFA returns it whenever tracking is not allowed.
bool isValidId(const std::string& id) { return !id.empty() && id != ZelJHUUID::kZeroUUID; }

}  // namespace

ZelJHUUID& ZelJHUUID::shareManager() {
    static ZelJHUUID instance;
    return instance;
}

std::string ZelJHUUID::uuidForDevice() { return deviceIdFromFingerprint(uuidForDeviceInfo()); }

std::string ZelJHUUID::deviceIdFromFingerprint(const std::string& fingerprint) {
    // A valid fingerprint always wins and overwrites the keychain item, so the stored value
    // follows the latest fingerprint.
    if (isValidId(fingerprint)) {
        ZelJHKeyChain::setData(fingerprint, kDeviceItem);
        return fingerprint;
    }
    std::string stored = ZelJHKeyChain::getDataWithServiceDomain(kDeviceItem).value_or("");
    if (isValidId(stored)) return stored;
    std::string advertising = uuidForIDFA();
    if (isValidId(advertising)) {
        ZelJHKeyChain::setData(advertising, kDeviceItem);
        return advertising;
    }
    std::string random = uuid();
    // An empty random UUID is returned as "" and nothing is written to the keychain.
    if (random.empty()) return "";
    ZelJHKeyChain::setData(random, kDeviceItem);
    return random;
}

std::string ZelJHUUID::uuidForDeviceInfo() { return ZelJHDeviceInfoUUID::createDeviceInfoUUID(); }

std::string ZelJHUUID::uuidForIDFA() {
    int major = foundation::Value(device::DeviceFacts::systemVersion()).intValue();
    bool allowed = true;
    // On major version 14 and up, only tracking status 3 lets the identifier through. On 10 to 13
    // the advertising-tracking flag decides. Below 10 it is always allowed.
    if (major >= 14) allowed = device::DeviceFacts::trackingAuthorizationStatus() == 3;
    else if (major >= 10) allowed = device::DeviceFacts::advertisingTrackingEnabled();
    return allowed ? device::DeviceFacts::advertisingIdentifier() : kZeroUUID;
}

std::string ZelJHUUID::uuid() { return foundation::uuidString(); }

std::string ZelJHUUID::uuidForInstall() {
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    std::string stored = defaults->stringForKey(kInstallDefault);
    if (!stored.empty()) return stored;
    std::string id = uuid();
    defaults->setString(id, kInstallDefault);
    return id;
}

std::string ZelJHUUID::uuidForAppOpen() {
    ZelJHUUID& shared = shareManager();
    // Filled on the first call, so each later call in the same run returns the same id until
    // setAppOpenUUID replaces it.
    if (shared.appOpenUUID_.empty()) shared.appOpenUUID_ = uuid();
    return shared.appOpenUUID_;
}

std::string ZelJHUUID::uuidForKeychain() {
    std::string stored = ZelJHKeyChain::getDataWithServiceDomain(kKeychainItem).value_or("");
    if (!stored.empty()) return stored;
    std::string id = uuid();
    ZelJHKeyChain::setData(id, kKeychainItem);
    return id;
}

std::string ZelJHUUID::uuidForIDFV() { return device::DeviceFacts::identifierForVendor(); }

}  // namespace publisher
