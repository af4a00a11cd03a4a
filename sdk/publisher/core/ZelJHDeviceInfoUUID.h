#pragma once
// The device fingerprint behind the publisher's device id: two strings of device facts
// (one led by the screen's short side, one by its long side), each hashed with MD5, and
// eight bytes of each digest written in UUID form.
#include <cstdint>
#include <string>

namespace publisher {

// The facts the fingerprint is made of.
struct ZelJHDeviceFacts {
    double screenWidth = 0;   // main screen bounds in points
    double screenHeight = 0;
    std::string systemVersion;
    std::string bootTimeToken;  // boot time's whole seconds / 10000; "" when unknown
    std::string deviceName;
    std::string hardwareModel;
    std::string machine;
    std::int32_t physicalMemory = 0;  // as a 4-byte signed integer holds it
    std::string systemFolderCreated;  // date descriptions, "(null)" when unknown
    std::string systemFolderModified;
    std::string fileSystemSize;  // bytes of the file system holding the app home

    // The facts of this device, from the platform.
    static ZelJHDeviceFacts current();
};

class ZelJHDeviceInfoUUID {
public:
    // The fingerprint of this device.
    static std::string createDeviceInfoUUID();
    // The fingerprint of the given facts: 36 upper-case hex characters in 8-4-4-4-12 form.
    static std::string createDeviceInfoUUID(const ZelJHDeviceFacts& facts);

    // The two fact strings ("%f,%@,%@,%@"): the short side with the system version, the
    // boot-time token and the device name; the long side with the hardware, the system
    // folder's dates and the file-system size.
    static std::string shortSideString(const ZelJHDeviceFacts& facts);
    static std::string longSideString(const ZelJHDeviceFacts& facts);
};

}  // namespace publisher
