/*
 * Resolves the device's marketing name by checking the mall's own spellings before falling back to
 * the publisher core's lookup. It also reads an image's pixel size from its image-source
 * properties, swapping the two sides for transposing orientations.
 */
#include "sdk/mall/core/ZelJHDataFormat.h"

#include <unordered_map>
#include <utility>

#include "platform/device/DeviceFacts.h"
#include "platform/ui/ImageSource.h"

namespace mall {

std::string ZelJHDataFormat::getCurrentDeviceModel() { return deviceModelForMachine(device::DeviceFacts::machine()); }

std::string ZelJHDataFormat::deviceModelForMachine(const std::string& machine) {
    // The rows the mall's table spells differently from the publisher's.
    static const std::unordered_map<std::string, std::string> own = {
        {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
        {"iPad14,1", "iPad mini 6"},
        {"iPad14,2", "iPad mini 6"},
    };
    // Only identifiers in the table above are answered here. For example, "iPad14,1" gives "iPad
    // mini 6", and every other identifier goes to the base class.
    auto it = own.find(machine);
    return it != own.end() ? it->second : publisher::ZelJHFunDataFormat::deviceModelForMachine(machine);
}

ZelJHDataFormat::ImageSize ZelJHDataFormat::getImageSizeWithURL(const std::string& url) {
    auto properties = ui::ImageSource::propertiesAtURL(url);
    // When the properties cannot be read, the result is the zero ImageSize.
    if (!properties) return {};
    ImageSize size{double(properties->pixelWidth), double(properties->pixelHeight)};
    // For example, a picture stored as 4000 x 3000 with orientation 6 reports 3000 x 4000, its
    // upright size.
    if (properties->orientation >= 5 && properties->orientation <= 8) std::swap(size.width, size.height);
    return size;
}

}  // namespace mall
