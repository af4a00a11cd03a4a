/*
 * Maps a hardware identifier such as "iPhone7,2" to a model name by exact matches and prefixes,
 * falling back to the identifier itself; platform() passes in the running device's identifier.
 */
#include "sdk/channel/core/DeveicePlatform.h"

#include "platform/device/DeviceFacts.h"

namespace channel {

std::string DeveicePlatform::platformForMachine(const std::string& m) {
    // rfind from position 0 matches only at the start, so "iPhone6,2" gives "iPhone 5S".
    auto startsWith = [&](const char* prefix) { return m.rfind(prefix, 0) == 0; };
    if (startsWith("iPhone3")) return "iPhone 4";
    if (m == "iPhone4,1") return "iPhone 4S";
    if (m == "iPhone5,1" || m == "iPhone5,2") return "iPhone 5";
    if (m == "iPhone5,3" || m == "iPhone5,4") return "iPhone 5C";
    if (startsWith("iPhone6")) return "iPhone 5S";
    if (m == "iPhone7,1") return "iPhone 6 Plus";
    if (m == "iPhone7,2") return "iPhone 6";
    if (m == "i386" || m == "x86_64") return "Simulator";
    return m;
}

std::string DeveicePlatform::platform() { return platformForMachine(device::DeviceFacts::machine()); }

}  // namespace channel
