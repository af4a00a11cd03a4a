/*
 * Builds a DeviceProfile from a settings Value field by field. Each field keeps its default when
 * its key is missing or holds the wrong kind of value. Orientation names map to enum values in
 * both directions through one shared table.
 */
#include "platform/foundation/DeviceProfile.h"

#include "platform/foundation/Value.h"

namespace foundation {

namespace {

struct OrientationName {
    InterfaceOrientation orientation;
    const char* name;
};

// Both lookups use this one table. Unknown has no entry, so it gets its name from the "unknown"
// fallback, and any unlisted name maps back to Unknown.
constexpr OrientationName kOrientationNames[] = {
    {InterfaceOrientation::Portrait, "portrait"},
    {InterfaceOrientation::PortraitUpsideDown, "portraitUpsideDown"},
    {InterfaceOrientation::LandscapeLeft, "landscapeLeft"},
    {InterfaceOrientation::LandscapeRight, "landscapeRight"},
};

void readNumber(const Value& v, double& out) {
    // A string is also handed to doubleValue. Any other kind of value leaves the default in place.
    if (v.isNumber() || v.isString()) out = v.doubleValue();
}

void readString(const Value& v, std::string& out) {
    if (v.isString()) out = v.asString();
}

}  // namespace

InterfaceOrientation interfaceOrientationFromName(const std::string& name) {
    for (const auto& entry : kOrientationNames) {
        if (name == entry.name) return entry.orientation;
    }
    return InterfaceOrientation::Unknown;
}

const char* interfaceOrientationName(InterfaceOrientation orientation) {
    for (const auto& entry : kOrientationNames) {
        if (entry.orientation == orientation) return entry.name;
    }
    return "unknown";
}

DeviceProfile DeviceProfile::fromValue(const Value& device) {
    DeviceProfile p;
    const Value& screen = device["screen"];
    readNumber(screen["width"], p.screenWidth);
    readNumber(screen["height"], p.screenHeight);
    readNumber(screen["scale"], p.scale);
    const Value& insets = device["safeAreaInsets"];
    readNumber(insets["top"], p.safeAreaInsets.top);
    readNumber(insets["left"], p.safeAreaInsets.left);
    readNumber(insets["bottom"], p.safeAreaInsets.bottom);
    readNumber(insets["right"], p.safeAreaInsets.right);
    if (device["orientation"].isString()) {
        InterfaceOrientation o = interfaceOrientationFromName(device["orientation"].asString());
        // An unrecognized name keeps the default Portrait rather than storing Unknown.
        if (o != InterfaceOrientation::Unknown) p.orientation = o;
    }
    // Any value that is present, not only a boolean, goes through boolValue. An absent key keeps
    // the default of true.
    if (!device["statusBarHidden"].isNothing()) p.statusBarHidden = device["statusBarHidden"].boolValue();
    readString(device["systemName"], p.systemName);
    readString(device["systemVersion"], p.systemVersion);
    readString(device["machine"], p.machine);
    readString(device["model"], p.model);
    readString(device["name"], p.name);
    readString(device["language"], p.language);
    return p;
}

}  // namespace foundation
