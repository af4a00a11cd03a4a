#pragma once
// The device the app believes it runs on: screen, safe area, orientation and system
// facts. It comes from the "device" settings, so a test can run as a phone in portrait
// or a tablet in landscape.
#include <string>

namespace foundation {

class Value;

// The platform's interface orientation values.
enum class InterfaceOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct DeviceProfile {
    // Screen size in points as held in portrait, and pixels per point.
    double screenWidth = 375;
    double screenHeight = 667;
    double scale = 2;
    // Safe-area insets in the current orientation.
    EdgeInsets safeAreaInsets;
    InterfaceOrientation orientation = InterfaceOrientation::Portrait;
    bool statusBarHidden = true;
    std::string systemName = "iOS";
    std::string systemVersion = "14.4";
    std::string machine;  // hardware identifier such as "iPhone12,1"; empty: ask the host
    std::string model = "iPhone";
    std::string name = "iPhone";
    std::string language = "zh-Hans";

    bool isLandscape() const {
        return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
    }
    // Screen bounds in the current orientation.
    double boundsWidth() const { return isLandscape() ? screenHeight : screenWidth; }
    double boundsHeight() const { return isLandscape() ? screenWidth : screenHeight; }

    // Reads the keys of the "device" settings dictionary; missing keys keep the
    // defaults above. Orientation is "portrait", "portraitUpsideDown", "landscapeLeft"
    // or "landscapeRight".
    static DeviceProfile fromValue(const Value& device);
};

InterfaceOrientation interfaceOrientationFromName(const std::string& name);
const char* interfaceOrientationName(InterfaceOrientation orientation);

}  // namespace foundation
