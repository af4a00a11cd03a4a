#include "platform/ui/Screen.h"

#include "platform/ui/Application.h"

namespace ui {

bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
bool isPortrait(InterfaceOrientation o) {
    return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
}

const char* orientationName(InterfaceOrientation o) {
    switch (o) {
        case InterfaceOrientation::Portrait: return "portrait";
        case InterfaceOrientation::PortraitUpsideDown: return "portraitUpsideDown";
        case InterfaceOrientation::LandscapeLeft: return "landscapeLeft";
        case InterfaceOrientation::LandscapeRight: return "landscapeRight";
    }
    return "portrait";
}

DeviceProfile DeviceProfile::phoneWithCutout() { return DeviceProfile{}; }

DeviceProfile DeviceProfile::phone() {
    DeviceProfile p;
    p.machine = "iPhone10,1";
    p.portraitWidth = 375;
    p.portraitHeight = 667;
    p.scale = 2;
    p.safeAreaPortrait = {20, 0, 0, 0};
    p.safeAreaLandscape = {0, 0, 0, 0};
    return p;
}

DeviceProfile DeviceProfile::tablet() {
    DeviceProfile p;
    p.machine = "iPad7,5";
    p.model = "iPad";
    p.portraitWidth = 768;
    p.portraitHeight = 1024;
    p.scale = 2;
    p.safeAreaPortrait = {20, 0, 0, 0};
    p.safeAreaLandscape = {20, 0, 0, 0};
    p.orientation = InterfaceOrientation::LandscapeRight;
    return p;
}

static EdgeInsets readInsets(const foundation::Value& v, EdgeInsets def) {
    if (!v.isArray() || v.count() != 4) return def;
    auto num = [&](std::size_t i, double d) {
        const auto& x = v.at(i);
        if (x.isInteger()) return static_cast<double>(x.asInteger());
        if (x.isDouble()) return x.asDouble();
        return d;
    };
    return {num(0, def.top), num(1, def.left), num(2, def.bottom), num(3, def.right)};
}

DeviceProfile DeviceProfile::fromValue(const foundation::Value& s) {
    DeviceProfile p;
    auto str = [&](const char* k, std::string& out) {
        if (s[k].isString()) out = s[k].asString();
    };
    auto num = [&](const char* k, double& out) {
        if (s[k].isInteger()) out = static_cast<double>(s[k].asInteger());
        else if (s[k].isDouble()) out = s[k].asDouble();
    };
    str("machine", p.machine);
    str("model", p.model);
    str("systemVersion", p.systemVersion);
    num("width", p.portraitWidth);
    num("height", p.portraitHeight);
    num("scale", p.scale);
    p.safeAreaPortrait = readInsets(s["safeAreaPortrait"], p.safeAreaPortrait);
    p.safeAreaLandscape = readInsets(s["safeAreaLandscape"], p.safeAreaLandscape);
    if (s["orientation"].isString()) {
        const std::string& o = s["orientation"].asString();
        if (o == "portraitUpsideDown") p.orientation = InterfaceOrientation::PortraitUpsideDown;
        else if (o == "landscapeLeft") p.orientation = InterfaceOrientation::LandscapeLeft;
        else if (o == "landscapeRight") p.orientation = InterfaceOrientation::LandscapeRight;
        else p.orientation = InterfaceOrientation::Portrait;
    }
    if (s["statusBarHidden"].isBool()) p.statusBarHidden = s["statusBarHidden"].asBool();
    return p;
}

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

void Screen::setProfile(const DeviceProfile& profile) {
    profile_ = profile;
    orientation_ = profile.orientation;
    Application::shared().resetStatusBar(profile.orientation, profile.statusBarHidden);
}

Rect Screen::bounds() const {
    if (isLandscape(orientation_)) return {0, 0, profile_.portraitHeight, profile_.portraitWidth};
    return {0, 0, profile_.portraitWidth, profile_.portraitHeight};
}

EdgeInsets Screen::safeAreaInsets() const {
    if (isLandscape(orientation_)) return profile_.safeAreaLandscape;
    EdgeInsets e = profile_.safeAreaPortrait;
    if (orientation_ == InterfaceOrientation::PortraitUpsideDown) std::swap(e.top, e.bottom);
    return e;
}

}  // namespace ui
