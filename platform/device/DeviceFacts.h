#pragma once
// Facts about the device: the ones a phone would report come from the device profile
// in the settings (so a test can be any device), the rest from the host system.
#include <cstdint>
#include <optional>
#include <string>

namespace device {

class DeviceFacts {
public:
    // Hardware identifier ("iPhone12,1"): the profile's, else the host's machine name.
    static std::string machine();
    static std::string model();
    static std::string deviceName();
    static std::string systemName();
    static std::string systemVersion();

    // The hardware model ("device.hardwareModel", else the host's product name from its
    // firmware tables, else "").
    static std::string hardwareModel();
    static std::uint64_t physicalMemory();
    // Free and total bytes of the file system that holds the app home.
    static std::uint64_t diskFreeBytes();
    static std::uint64_t diskTotalBytes();
    // Boot time in seconds since the epoch, or 0 when it cannot be read.
    static long bootTime();
    // Creation and modification times (seconds since the epoch) of the system's release
    // file, which an update of the system replaces; absent where the file system does not
    // tell.
    struct ItemDates {
        std::optional<double> created;
        std::optional<double> modified;
    };
    static ItemDates systemFolderDates();
    // Resident memory of this process in bytes.
    static std::uint64_t residentMemory();

    // The advertising identifier ("device.advertisingId", else the zero UUID) and the
    // tracking authorization status ("device.trackingStatus": 0 not determined,
    // 1 restricted, 2 denied, 3 authorized).
    static std::string advertisingIdentifier();
    static int trackingAuthorizationStatus();
    static bool advertisingTrackingEnabled();
    // The vendor identifier: a UUID made on first use and kept in the keychain store,
    // so it survives reinstalling defaults but belongs to this app home.
    static std::string identifierForVendor();
};

}  // namespace device
