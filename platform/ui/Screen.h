#pragma once
// The main screen and the device profile it is made from. The profile is a setting, so
// a run (or a test) can be a phone in portrait or a tablet in landscape.
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"

namespace ui {

// Status-bar (interface) orientations.
enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 3 };

bool isLandscape(InterfaceOrientation o);
bool isPortrait(InterfaceOrientation o);
const char* orientationName(InterfaceOrientation o);

struct DeviceProfile {
    std::string machine = "iPhone10,3";  // hardware identifier
    std::string model = "iPhone";
    std::string systemVersion = "13.0";
    // Screen size in points as held in portrait.
    double portraitWidth = 375;
    double portraitHeight = 812;
    double scale = 3;
    // Safe-area insets of a full-screen window, as seen in portrait and in landscape.
    EdgeInsets safeAreaPortrait{44, 0, 34, 0};
    EdgeInsets safeAreaLandscape{0, 44, 21, 44};
    InterfaceOrientation orientation = InterfaceOrientation::Portrait;
    bool statusBarHidden = false;

    // A phone with a cutout (the default above), a phone without one, and a tablet.
    static DeviceProfile phoneWithCutout();
    static DeviceProfile phone();
    static DeviceProfile tablet();
    // Reads a profile from a settings dictionary; absent keys keep the defaults. Keys:
    // machine, model, systemVersion, width, height, scale, safeAreaPortrait and
    // safeAreaLandscape ([top, left, bottom, right]), orientation ("portrait",
    // "portraitUpsideDown", "landscapeLeft", "landscapeRight"), statusBarHidden.
    static DeviceProfile fromValue(const foundation::Value& settings);
};

class Screen {
public:
    static Screen& main();

    const DeviceProfile& profile() const { return profile_; }
    // Installs a profile: the screen, the status bar and the orientation follow it (tests
    // install a profile before they make windows).
    void setProfile(const DeviceProfile& profile);

    // Bounds in points in the current interface orientation (origin 0, 0).
    Rect bounds() const;
    double scale() const { return profile_.scale; }
    double nativeScale() const { return profile_.scale; }
    // Safe-area insets of a full-screen window in the current orientation.
    EdgeInsets safeAreaInsets() const;

private:
    friend class Application;
    DeviceProfile profile_;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
};

}  // namespace ui
