#pragma once
// The mall's data-format helpers. They are the publisher core's (blank tests, JSON text,
// the game id of "ZelJHPLIST", the nonce and MD5, URL encoding, the attributed rule text,
// time and device texts) with two of the mall's own: its device-name table, which spells
// a few names its own way, and image sizes that follow the picture's EXIF orientation.
#include <string>

#include "sdk/publisher/core/ZelJHFunDataFormat.h"

namespace mall {

class ZelJHDataFormat : public publisher::ZelJHFunDataFormat {
public:
    // The marketing name of the device's machine identifier; an identifier the table
    // does not know is returned as it is.
    static std::string getCurrentDeviceModel();
    static std::string deviceModelForMachine(const std::string& machine);

    // Pixel size of the first image at a URL (http(s), file URL or path), width and
    // height exchanged for the transposing orientations 5 to 8; 0 x 0 when it cannot be
    // read. Blocks the calling thread while the image loads.
    static ImageSize getImageSizeWithURL(const std::string& url);
};

}  // namespace mall
