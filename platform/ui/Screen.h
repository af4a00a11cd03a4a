#pragma once
// The main screen, made from the device profile of the settings (so a run or a test can
// be a phone in portrait or a tablet in landscape). The profile's safe-area insets hold for
// its own orientation; the insets of the other orientations follow the shape of the device
// (a cutout at the top in portrait moves to both sides in landscape, the home indicator
// stays at the bottom).
#include "platform/foundation/DeviceProfile.h"
#include "platform/ui/Geometry.h"

namespace ui {

using InterfaceOrientation = foundation::InterfaceOrientation;
using DeviceProfile = foundation::DeviceProfile;

bool isLandscape(InterfaceOrientation o);
bool isPortrait(InterfaceOrientation o);
// "portrait", "portraitUpsideDown", "landscapeLeft", "landscapeRight" ("unknown").
inline const char* orientationName(InterfaceOrientation o) { return foundation::interfaceOrientationName(o); }

class Screen {
public:
    // The main screen; its profile comes from the settings on first use.
    static Screen& main();

    const DeviceProfile& profile() const { return profile_; }
    // Installs a profile: the screen, the status bar and the orientation follow it (tests
    // install a profile before they make windows).
    void setProfile(const DeviceProfile& profile);
    // Installs the settings' device profile again.
    void reloadProfile();

    // Bounds in points in the current interface orientation (origin 0, 0).
    Rect bounds() const;
    double scale() const { return profile_.scale; }
    double nativeScale() const { return profile_.scale; }
    // Safe-area insets of a full-screen window in the current orientation, or in another.
    EdgeInsets safeAreaInsets() const { return safeAreaInsetsFor(orientation_); }
    EdgeInsets safeAreaInsetsFor(InterfaceOrientation orientation) const;

private:
    friend class Application;
    Screen();
    DeviceProfile profile_;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
};

}  // namespace ui
