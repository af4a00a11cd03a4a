#include "sdk/publisher/core/ZelJHDeviceInfoUUID.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/device/DeviceFacts.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/Settings.h"

namespace publisher {
namespace {

// A date as the platform describes it: "2021-06-01 08:00:00 +0000"; "(null)" for none.
std::string dateDescription(const std::optional<double>& seconds) {
    if (!seconds) return "(null)";
    std::time_t t = static_cast<std::time_t>(*seconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return "(null)";
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buf;
}

std::string sideString(double side, const std::string& a, const std::string& b, const std::string& c) {
    char number[64];
    std::snprintf(number, sizeof number, "%f", side);
    return std::string(number) + "," + a + "," + b + "," + c;
}

}  // namespace

ZelJHDeviceFacts ZelJHDeviceFacts::current() {
    ZelJHDeviceFacts facts;
    foundation::DeviceProfile profile = foundation::Settings::shared().deviceProfile();
    facts.screenWidth = profile.boundsWidth();
    facts.screenHeight = profile.boundsHeight();
    facts.systemVersion = device::DeviceFacts::systemVersion();
    long boot = device::DeviceFacts::bootTime();
    facts.bootTimeToken = boot > 0 ? std::to_string(boot / 10000) : "";
    facts.deviceName = device::DeviceFacts::deviceName();
    facts.hardwareModel = device::DeviceFacts::hardwareModel();
    facts.machine = device::DeviceFacts::machine();
    facts.physicalMemory = static_cast<std::int32_t>(static_cast<std::uint32_t>(device::DeviceFacts::physicalMemory()));
    device::DeviceFacts::ItemDates dates = device::DeviceFacts::systemFolderDates();
    facts.systemFolderCreated = dateDescription(dates.created);
    facts.systemFolderModified = dateDescription(dates.modified);
    facts.fileSystemSize = std::to_string(device::DeviceFacts::diskTotalBytes());
    return facts;
}

std::string ZelJHDeviceInfoUUID::shortSideString(const ZelJHDeviceFacts& f) {
    return sideString(std::min(f.screenWidth, f.screenHeight), f.systemVersion, f.bootTimeToken, f.deviceName);
}

std::string ZelJHDeviceInfoUUID::longSideString(const ZelJHDeviceFacts& f) {
    std::string hardware = f.hardwareModel + "," + f.machine + "," + std::to_string(f.physicalMemory);
    std::string dates = f.systemFolderCreated + "," + f.systemFolderModified;
    return sideString(std::max(f.screenWidth, f.screenHeight), hardware, dates, f.fileSystemSize);
}

std::string ZelJHDeviceInfoUUID::createDeviceInfoUUID() { return createDeviceInfoUUID(ZelJHDeviceFacts::current()); }

std::string ZelJHDeviceInfoUUID::createDeviceInfoUUID(const ZelJHDeviceFacts& facts) {
    std::string shortSide = shortSideString(facts);
    std::string longSide = longSideString(facts);
    // The facts identify the device: kept out of the normal log.
    foundation::logf(foundation::LogLevel::Debug, "ZelJHUUID", "fingerPrint%s%s", longSide.c_str(), shortSide.c_str());
    auto longDigest = foundation::md5(longSide);
    auto shortDigest = foundation::md5(shortSide);
    std::uint8_t bytes[16];
    std::copy(longDigest.begin() + 4, longDigest.begin() + 12, bytes);
    std::copy(shortDigest.begin() + 4, shortDigest.begin() + 12, bytes + 8);
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += foundation::hexString(bytes + i, 1, true);
    }
    return out;
}

}  // namespace publisher
