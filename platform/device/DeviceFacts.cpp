/*
 * Answers device questions from two sources: the settings' device profile and keys, read afresh on
 * every call, and the host system through uname, sysconf, statvfs, statx and files under /proc and
 * /sys. A failing host call yields an empty string, zero or absent dates, never an error. Only the
 * vendor identifier keeps state, in the keychain store, and it is made under a lock.
 */
#include "platform/device/DeviceFacts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/device/KeychainStore.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/Settings.h"

namespace device {
namespace {
foundation::DeviceProfile profile() { return foundation::Settings::shared().deviceProfile(); }
}  // namespace

// An empty profile machine falls back to the host's uname machine; a failed uname gives "".
std::string DeviceFacts::machine() {
    std::string m = profile().machine;
    if (!m.empty()) return m;
    struct utsname u;
    return uname(&u) == 0 ? std::string(u.machine) : std::string();
}

std::string DeviceFacts::model() { return profile().model; }
std::string DeviceFacts::deviceName() { return profile().name; }
std::string DeviceFacts::systemName() { return profile().systemName; }
std::string DeviceFacts::systemVersion() { return profile().systemVersion; }

std::string DeviceFacts::hardwareModel() {
    std::string fromSettings = foundation::Settings::shared().string("device.hardwareModel");
    if (!fromSettings.empty()) return fromSettings;
    std::ifstream in("/sys/class/dmi/id/product_name");
    std::string name;
    std::getline(in, name);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
    return name;
}

DeviceFacts::ItemDates DeviceFacts::systemFolderDates() {
    ItemDates dates;
    struct statx st;
    // A failed statx leaves both dates absent; a file system that reports no birth time sets only
    // the modified date.
    if (statx(AT_FDCWD, "/usr/lib/os-release", 0, STATX_BTIME | STATX_MTIME, &st) != 0) return dates;
    if (st.stx_mask & STATX_BTIME) dates.created = static_cast<double>(st.stx_btime.tv_sec);
    if (st.stx_mask & STATX_MTIME) dates.modified = static_cast<double>(st.stx_mtime.tv_sec);
    return dates;
}

std::uint64_t DeviceFacts::physicalMemory() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    // Multiplied in 64 bits, e.g. 4,000,000 pages × 4096 bytes = 16,384,000,000; either value
    // unavailable gives 0.
    return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 0;
}

std::uint64_t DeviceFacts::diskFreeBytes() {
    struct statvfs s;
    if (statvfs(foundation::AppHome::root().c_str(), &s) != 0) return 0;
    // f_bavail counts the blocks open to unprivileged users, so this can be less than the free
    // blocks; a statvfs failure gives 0.
    return static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize;
}

std::uint64_t DeviceFacts::diskTotalBytes() {
    struct statvfs s;
    if (statvfs(foundation::AppHome::root().c_str(), &s) != 0) return 0;
    return static_cast<std::uint64_t>(s.f_blocks) * s.f_frsize;
}

long DeviceFacts::bootTime() {
    std::ifstream in("/proc/stat");
    std::string line;
    while (std::getline(in, line)) {
        // The line reads "btime <seconds>"; the six characters of the prefix are skipped before
        // parsing.
        if (line.rfind("btime ", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

std::uint64_t DeviceFacts::residentMemory() {
    std::ifstream in("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    // statm's second field is the resident size in pages, turned into bytes by the page size.
    if (!(in >> size >> resident)) return 0;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

std::string DeviceFacts::advertisingIdentifier() {
    return foundation::Settings::shared().string("device.advertisingId", "00000000-0000-0000-0000-000000000000");
}

int DeviceFacts::trackingAuthorizationStatus() {
    return static_cast<int>(foundation::Settings::shared().integer("device.trackingStatus", 0));
}

// Only status 3 counts as enabled; 0, 1, 2 and any other value give false.
bool DeviceFacts::advertisingTrackingEnabled() { return trackingAuthorizationStatus() == 3; }

std::string DeviceFacts::identifierForVendor() {
    // The lock makes the read, the check and the write one step, so two threads on first use
    // cannot store two different ids.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    auto& keychain = KeychainStore::shared();
    foundation::Value stored = keychain.get("device", "identifierForVendor");
    // A missing, non-string or empty stored value is replaced by a fresh UUID, which is stored and
    // returned.
    if (stored.isString() && !stored.asString().empty()) return stored.asString();
    std::string id = foundation::uuidString();
    keychain.set("device", "identifierForVendor", id);
    return id;
}

}  // namespace device
