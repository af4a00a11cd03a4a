#pragma once
// The app's settings: the constants the program builds in (service roots, game code,
// app ids, SDK versions, signing keys, codec tables) and the device profile. Three
// layers, each over the one before, dictionaries merged key by key:
//   1. settings.json in the main bundle (resources/),
//   2. settings.json in the app home, when present,
//   3. values set in code (tests, command-line tools).
// Keys are dotted paths ("gameConfig.serviceRoot"). The files load on first use.
// Values may be secrets: nothing here logs them.
#include <mutex>
#include <string>

#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/Value.h"

namespace foundation {

class Settings {
public:
    static Settings& shared();

    // Forgets every layer; the next read loads the files again from the current main
    // bundle and app home.
    void reset();
    // Replaces the built-in (layer 1) or override (layer 2) file with the one at
    // `path`. Returns false, keeping an empty layer, when it cannot be read or parsed.
    bool loadBuiltIn(const std::string& path);
    bool loadOverride(const std::string& path);
    // Sets a value in layer 3; nil removes it from that layer.
    void set(const std::string& keyPath, Value value);

    Value value(const std::string& keyPath) const;
    std::string string(const std::string& keyPath, const std::string& fallback = "") const;
    long integer(const std::string& keyPath, long fallback = 0) const;
    double number(const std::string& keyPath, double fallback = 0) const;
    bool boolean(const std::string& keyPath, bool fallback = false) const;
    // Every setting, merged.
    Value all() const;

    DeviceProfile deviceProfile() const;

    static std::string builtInPath();  // settings.json in the main bundle
    static std::string overridePath();  // settings.json in the app home

private:
    Settings() = default;
    void ensureLoaded() const;
    void rebuild() const;

    mutable std::mutex mutex_;
    mutable bool loaded_ = false;
    mutable bool builtInSet_ = false;
    mutable bool overrideSet_ = false;
    mutable Value builtIn_;
    mutable Value override_;
    Value set_;
    mutable Value merged_;
};

}  // namespace foundation
