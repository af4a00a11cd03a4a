#pragma once
// The publisher's device identifiers. The device id (uuidForDevice) is sent with every
// account server request and handed to the props mall: the device fingerprint, with
// the keychain item, the advertising identifier and a random UUID behind it in that
// order. The other ids (install, per run, keychain, vendor) are offered for the SDK's
// users; UUID strings are 36 upper-case hex characters in 8-4-4-4-12 form.
#include <string>

namespace publisher {

class ZelJHUUID {
public:
    static constexpr const char* kDeviceItem = "ZelJHUUID-KeyChain-Device-Idfa";
    static constexpr const char* kKeychainItem = "ZelJHUUID-KeyChain-ServiceDomain";
    static constexpr const char* kInstallDefault = "ZelJHUUID-Install";
    static constexpr const char* kZeroUUID = "00000000-0000-0000-0000-000000000000";

    // The shared instance holds the id of this run of the app.
    static ZelJHUUID& shareManager();
    const std::string& appOpenUUID() const { return appOpenUUID_; }
    void setAppOpenUUID(std::string id) { appOpenUUID_ = std::move(id); }

    // The device id: the fingerprint, stored in the keychain item on every call.
    static std::string uuidForDevice();
    // The device id once the fingerprint is known: the first valid value (not empty,
    // not the zero UUID) of the fingerprint, the keychain item, the advertising
    // identifier and a new random UUID; each but the stored item is written back to it.
    static std::string deviceIdFromFingerprint(const std::string& fingerprint);

    static std::string uuidForDeviceInfo();
    // The advertising identifier where the system lets it be used, else the zero UUID.
    static std::string uuidForIDFA();
    static std::string uuid();
    // Kept in the user defaults, the keychain item or the shared instance, made on
    // first use.
    static std::string uuidForInstall();
    static std::string uuidForAppOpen();
    static std::string uuidForKeychain();
    // The system's identifier for the vendor ("" when it has none).
    static std::string uuidForIDFV();

private:
    std::string appOpenUUID_;
};

}  // namespace publisher
