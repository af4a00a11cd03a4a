// The device facts of PlatformFiles: what the system information reports about the
// device, its system and its screen.
#include <mutex>

#include "platform/device/DeviceFacts.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "rapidjson/document.h"
#include "runtime/core/foundation/PlatformFiles.h"

namespace nimbo::PlatformFiles {
namespace {

// Screen facts recorded by the UI side and read by the system information. Every access takes the
// mutex, so a reader sees each value whole.
struct ScreenRecord {
    std::mutex mutex;
    double width = 0;
    double height = 0;
    bool cutout = false;
    double cutoutHeight = 0;
};
// A function-local static, built on first use with thread-safe initialization.
ScreenRecord& screenRecord() {
    static ScreenRecord record;
    return record;
}

}  // namespace

std::string deviceManufacturer() { return "Apple"; }

std::string deviceModel() { return device::DeviceFacts::machine(); }

std::string systemDescription() {
    foundation::DeviceProfile profile = foundation::Settings::shared().deviceProfile();
    // Joins the device profile's system name and version with one space.
    return profile.systemName + " " + profile.systemVersion;
}

std::string platformName() { return "ios"; }

double screenWidth() {
    std::lock_guard<std::mutex> lock(screenRecord().mutex);
    return screenRecord().width;
}

double screenHeight() {
    std::lock_guard<std::mutex> lock(screenRecord().mutex);
    return screenRecord().height;
}

int hasCutout() {
    std::lock_guard<std::mutex> lock(screenRecord().mutex);
    return screenRecord().cutout ? 1 : 0;
}

// The cutout's width is never recorded, only its height.
double cutoutWidth() { return 0; }

double cutoutHeight() {
    std::lock_guard<std::mutex> lock(screenRecord().mutex);
    return screenRecord().cutoutHeight;
}

void recordScreenSize(double width, double height) {
    std::lock_guard<std::mutex> lock(screenRecord().mutex);
    screenRecord().width = width;
    screenRecord().height = height;
}

void recordCutout(bool hasCutout, double height) {
    std::lock_guard<std::mutex> lock(screenRecord().mutex);
    screenRecord().cutout = hasCutout;
    screenRecord().cutoutHeight = height;
}

// Only the two landscape orientations are told apart; portrait, upside-down and any other
// orientation all give 0.
int orientationIndex() {
    switch (ui::Application::shared().statusBarOrientation()) {
        case ui::InterfaceOrientation::LandscapeRight: return 1;
        case ui::InterfaceOrientation::LandscapeLeft: return 3;
        default: return 0;
    }
}

void addVendorId(rapidjson::Value& object, rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator) {
    addStringMember(object, "idfv", device::DeviceFacts::identifierForVendor(), allocator);
}

void saveImageToPhotosAlbum(const void* bytes, size_t length) {
    if (!bytes || length == 0) return;
    // The bytes are copied into a string before they are handed to the album.
    device::PhotoAlbum::shared().saveImage(std::string(static_cast<const char*>(bytes), length));
}

void saveImageToPhotosAlbum(const std::string& /*name*/, const void* bytes, size_t length) {
    // The name is ignored; this overload forwards to the unnamed one.
    saveImageToPhotosAlbum(bytes, length);
}

void addStringMember(rapidjson::Value& object, const char* name, const std::string& text,
                     rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator) {
    rapidjson::Value key(name, allocator);
    // The explicit length keeps any embedded NULs, and both the key and the value are copied into
    // the allocator's memory.
    rapidjson::Value value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), allocator);
    object.AddMember(key, value, allocator);
}

}  // namespace nimbo::PlatformFiles
