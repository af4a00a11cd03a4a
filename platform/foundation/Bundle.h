#pragma once
// A bundle: a folder of resources. The main bundle is the app's resources/ folder
// (chosen with "--resources DIR", else resources/ beside the program, else the
// source tree's resources/). Sub-bundles are folders named "<name>.bundle" inside it.
// Resource names are relative to the bundle; a name that climbs out of it ("..", an
// absolute path) finds nothing.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace foundation {

class Bundle {
public:
    explicit Bundle(std::string path);

    static Bundle mainBundle();
    // Uses `path` as the main bundle from now on; an empty path returns to the default.
    static void setMainBundlePath(const std::string& path);
    // A bundle for an existing folder.
    static std::optional<Bundle> bundleWithPath(const std::string& path);

    const std::string& bundlePath() const { return path_; }
    const std::string& resourcePath() const { return path_; }

    // The path of the resource "name.type" (or `name` alone when the type is empty) in
    // the bundle or its sub-folder `directory`, then in its localization folders; ""
    // when there is none.
    std::string pathForResource(const std::string& name, const std::string& type = "",
                                const std::string& directory = "") const;
    // A sub-bundle by resource name: "RIVID" and "RIVID.bundle" both name the folder
    // "RIVID.bundle".
    std::optional<Bundle> bundleNamed(const std::string& name) const;

    // Info.plist of the bundle (an empty dictionary when missing).
    Value infoDictionary() const;
    Value objectForInfoDictionaryKey(const std::string& key) const;
    std::string bundleIdentifier() const;

    // A property list resource ("VT.plist", or name "ZelJHPLIST" with type "plist").
    Value propertyListForResource(const std::string& name, const std::string& type = "") const;

    // The localized text of `key` in the strings table `table` ("Localizable" when
    // empty) for `language` (the device profile's language when empty). The search goes
    // through the language's folders from the most to the least specific
    // ("zh-Hans-CN", "zh-Hans", "zh"), then the development region, then "Base", then a
    // table outside any language folder. A key found nowhere gives `value`, or the key
    // itself when `value` is empty.
    std::string localizedString(const std::string& key, const std::string& value = "",
                                const std::string& table = "", const std::string& language = "") const;

    // An image by name, with or without ".png" (or another extension), preferring the
    // variant for the screen scale ("name@3x.png" on a scale-3 screen, then @2x, then
    // the plain file). `scale` 0 takes the device profile's scale.
    struct ImageFile {
        std::string path;
        double scale = 1;
    };
    std::optional<ImageFile> imageNamed(const std::string& name, double scale = 0) const;

private:
    std::vector<std::string> localizationFolders(const std::string& language) const;

    std::string path_;
};

}  // namespace foundation
