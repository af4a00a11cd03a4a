/*
 * Builds the main screen from a device profile and derives its bounds and safe-area insets for any
 * orientation from that profile. An Unknown orientation becomes Portrait, both at construction and
 * in setProfile. setProfile also resets the application's status bar to match; the constructor
 * does not.
 */
#include "platform/ui/Screen.h"

#include <algorithm>

#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"

namespace ui {

bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
// Unknown counts as portrait here, since it is not landscape.
bool isPortrait(InterfaceOrientation o) { return !isLandscape(o); }

Screen::Screen() {
    profile_ = foundation::Settings::shared().deviceProfile();
    orientation_ = profile_.orientation == InterfaceOrientation::Unknown ? InterfaceOrientation::Portrait
                                                                         : profile_.orientation;
}

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

void Screen::setProfile(const DeviceProfile& profile) {
    profile_ = profile;
    if (profile_.orientation == InterfaceOrientation::Unknown) profile_.orientation = InterfaceOrientation::Portrait;
    orientation_ = profile_.orientation;
    Application::shared().resetStatusBar(profile_.orientation, profile_.statusBarHidden);
}

void Screen::reloadProfile() { setProfile(foundation::Settings::shared().deviceProfile()); }

Rect Screen::bounds() const {
    // Landscape swaps the profile's sides: a 375 by 812 profile gives bounds of 812 by 375.
    if (isLandscape(orientation_)) return {0, 0, profile_.screenHeight, profile_.screenWidth};
    return {0, 0, profile_.screenWidth, profile_.screenHeight};
}

EdgeInsets Screen::safeAreaInsetsFor(InterfaceOrientation o) const {
    const EdgeInsets& p = profile_.safeAreaInsets;
    bool tablet = profile_.model.find("iPad") != std::string::npos;
    double statusBar = profile_.statusBarHidden ? 0 : 20;
    if (isLandscape(o) == isLandscape(profile_.orientation)) {
        EdgeInsets e = p;
        // Upside down turns the portrait insets over.
        if (isPortrait(o) && (o == InterfaceOrientation::PortraitUpsideDown) !=
                                 (profile_.orientation == InterfaceOrientation::PortraitUpsideDown))
            std::swap(e.top, e.bottom);
        return e;
    }
    if (isLandscape(o)) {
        // From the portrait insets: a cutout (a top inset beyond the status bar) goes to both
        // sides; a home indicator leaves a shorter bottom inset.
        double cutout = p.top > 20 ? p.top : 0;
        double top = tablet ? statusBar : 0;
        // Example: portrait insets of top 44 and bottom 34 on a phone give top 0, left 44, bottom
        // 21, right 44. A tablet keeps a top of 20 unless the status bar is hidden.
        return {top, cutout, p.bottom > 0 ? 21.0 : 0.0, cutout};
    }
    double cutout = std::max(p.left, p.right);
    double top = cutout > 0 ? cutout : statusBar;
    // Example: landscape insets of left 44, right 44 and bottom 21 give top 44 and bottom 34. With
    // no side insets, the top is the status bar's 20, or 0 when it is hidden.
    return {top, 0, p.bottom > 0 ? 34.0 : 0.0, 0};
}

}  // namespace ui
