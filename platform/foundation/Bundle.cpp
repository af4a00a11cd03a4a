/*
 * Finds resources inside a bundle folder. The main bundle's folder is a process-wide string,
 * resolved on first use from a resources folder beside the executable, a build-time folder or the
 * working directory. Lookups reject absolute and ".." names, then try the plain path and after it
 * the language folders from localizationFolders(). Property lists and strings tables are parsed
 * once per path and kept for the process. Images take the nearest existing 1x to 3x variant.
 */
#include "platform/foundation/Bundle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Settings.h"

namespace fs = std::filesystem;

namespace foundation {

namespace {

std::mutex& bundleMutex() {
    static std::mutex m;
    return m;
}

std::string& mainPath() {
    static std::string path;
    return path;
}

std::string defaultMainPath() {
    std::error_code ec;
    // On Linux /proc/self/exe links to the running program; the folder beside it is used only when
    // it holds settings.json.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path() / "resources";
        if (fs::exists(beside / "settings.json", ec)) return beside.string();
    }
#ifdef NIMBO_RESOURCES_DIR
    return NIMBO_RESOURCES_DIR;
#else
    return (fs::current_path(ec) / "resources").string();
#endif
}

std::string normalized(const std::string& path) {
    std::error_code ec;
    std::string out = path;
    fs::path absolute = fs::absolute(path, ec);
    if (!ec) out = absolute.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A relative name that stays inside its folder: no absolute path, no ".." component.
bool isContained(const std::string& relative) {
    if (relative.empty() || relative[0] == '/') return false;
    std::size_t start = 0;
    // `<=` lets the last component be checked too: "a/../b" and ".." fail, while "a/..b" and "..."
    // pass.
    while (start <= relative.size()) {
        std::size_t slash = relative.find('/', start);
        std::size_t end = slash == std::string::npos ? relative.size() : slash;
        if (relative.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + "/" + b;
}

// Parsed property lists and strings tables by path, kept for the process.
Value cachedPropertyList(const std::string& path) {
    static std::mutex m;
    static std::map<std::string, Value> cache;
    std::lock_guard<std::mutex> lock(m);
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    Value v = PropertyList::readFile(path);
    // A file that does not parse into a dictionary or array is not cached, so it is read again on
    // the next call.
    if (!v.isDictionary() && !v.isArray()) return Value();
    cache[path] = v;
    return v;
}

}  // namespace

Bundle::Bundle(std::string path) : path_(std::move(path)) {}

Bundle Bundle::mainBundle() {
    std::lock_guard<std::mutex> lock(bundleMutex());
    // setMainBundlePath("") clears the path, so the next call resolves the default again.
    if (mainPath().empty()) mainPath() = defaultMainPath();
    return Bundle(mainPath());
}

void Bundle::setMainBundlePath(const std::string& path) {
    std::string resolved = path.empty() ? std::string() : normalized(path);
    std::lock_guard<std::mutex> lock(bundleMutex());
    mainPath() = resolved;
}

std::optional<Bundle> Bundle::bundleWithPath(const std::string& path) {
    if (!isFolder(path)) return std::nullopt;
    return Bundle(normalized(path));
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type,
                                    const std::string& directory) const {
    std::string file = type.empty() ? name : name + "." + type;
    // "png" and ".png" both give "icon.png".
    if (!type.empty() && type[0] == '.') file = name + type;
    std::string relative = join(directory, file);
    // isContained() also rejects an empty name, so an empty name and directory give "".
    if (!isContained(relative)) return {};
    std::string direct = path_ + "/" + relative;
    if (isFile(direct) || isFolder(direct)) return direct;
    // An empty language means the device profile's language.
    for (const std::string& folder : localizationFolders("")) {
        std::string localized = path_ + "/" + join(directory, folder + "/" + file);
        if (isFile(localized) || isFolder(localized)) return localized;
    }
    return {};
}

std::optional<Bundle> Bundle::bundleNamed(const std::string& name) const {
    const std::string suffix = ".bundle";
    // The suffix counts only when something precedes it: "x" becomes "x.bundle", and ".bundle"
    // becomes ".bundle.bundle".
    bool hasSuffix = name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    std::string path = pathForResource(hasSuffix ? name : name + suffix);
    if (path.empty()) return std::nullopt;
    return bundleWithPath(path);
}

Value Bundle::infoDictionary() const {
    Value v = cachedPropertyList(path_ + "/Info.plist");
    // A missing or non-dictionary Info.plist gives an empty dictionary, so key lookups still work.
    return v.isDictionary() ? v : Value::dictionary();
}

Value Bundle::objectForInfoDictionaryKey(const std::string& key) const { return infoDictionary()[key]; }

std::string Bundle::bundleIdentifier() const {
    Value v = objectForInfoDictionaryKey("CFBundleIdentifier");
    return v.isString() ? v.asString() : std::string();
}

Value Bundle::propertyListForResource(const std::string& name, const std::string& type) const {
    std::string path = pathForResource(name, type);
    return path.empty() ? Value() : cachedPropertyList(path);
}

std::vector<std::string> Bundle::localizationFolders(const std::string& requested) const {
    std::string language = requested.empty() ? Settings::shared().deviceProfile().language : requested;
    std::vector<std::string> folders;
    auto add = [&](const std::string& lang) {
        if (lang.empty()) return;
        std::string folder = lang + ".lproj";
        for (const auto& f : folders) {
            if (f == folder) return;
        }
        folders.push_back(folder);
    };
    // "zh-Hans-CN" -> "zh-Hans-CN", "zh-Hans", "zh"; "en_US" -> "en_US", "en".
    std::string lang = language;
    while (!lang.empty()) {
        add(lang);
        std::size_t cut = lang.find_last_of("-_");
        if (cut == std::string::npos) break;
        lang.resize(cut);
    }
    Value region = cachedPropertyList(path_ + "/Info.plist")["CFBundleDevelopmentRegion"];
    // The development region, or "en" when there is none, follows the language chain, and add()
    // drops repeats: with region "en" or none, "en_US" gives en_US.lproj, en.lproj, Base.lproj.
    add(region.isString() ? region.asString() : "en");
    add("Base");
    return folders;
}

std::string Bundle::localizedString(const std::string& key, const std::string& value, const std::string& table,
                                    const std::string& language) const {
    std::string file = (table.empty() ? std::string("Localizable") : table) + ".strings";
    // A table name that is absolute or holds a ".." component skips every lookup and falls through
    // to the default.
    if (isContained(file)) {
        for (const std::string& folder : localizationFolders(language)) {
            Value strings = cachedPropertyList(path_ + "/" + folder + "/" + file);
            const Value& found = strings[key];
            if (found.isString()) return found.asString();
        }
        // After all language folders, a table at the bundle's top level is tried.
        Value strings = cachedPropertyList(path_ + "/" + file);
        const Value& found = strings[key];
        if (found.isString()) return found.asString();
    }
    // With no translation, the given value is returned, or the key when the value is empty.
    return value.empty() ? key : value;
}

std::optional<Bundle::ImageFile> Bundle::imageNamed(const std::string& name, double scale) const {
    if (!isContained(name)) return std::nullopt;
    if (scale <= 0) scale = Settings::shared().deviceProfile().scale;
    // Rounded and clamped to 1–3: a scale of 2.6 prefers 3, and 0.4 prefers 1.
    int preferred = std::max(1, std::min(3, static_cast<int>(std::lround(scale))));

    // Split "dir/icon@2x.png" into stem "dir/icon" and extension ".png".
    std::string stem = name, extension = ".png";
    std::size_t slash = name.rfind('/');
    std::size_t dot = name.rfind('.');
    // `dot > 0` keeps a name like ".hidden" whole as the stem, with ".png" added; a dot inside a
    // folder name is ignored.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot > 0) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    int named = 0;  // a scale written in the name itself
    // A stem ending in "@1x" to "@3x" names its own scale; such a file is tried only as written,
    // with no fallback.
    if (stem.size() > 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x' && stem[stem.size() - 2] >= '1' &&
        stem[stem.size() - 2] <= '3') {
        named = stem[stem.size() - 2] - '0';
    }
    if (named) {
        std::string path = path_ + "/" + stem + extension;
        if (isFile(path)) return ImageFile{path, double(named)};
        return std::nullopt;
    }
    std::vector<int> order;
    // Downward from the preferred scale, then upward: a preferred scale of 2 tries 2, 1, 3.
    for (int s = preferred; s >= 1; --s) order.push_back(s);
    for (int s = preferred + 1; s <= 3; ++s) order.push_back(s);
    for (int s : order) {
        // Scale 1 carries no "@1x" suffix.
        std::string path = path_ + "/" + stem + (s == 1 ? "" : "@" + std::to_string(s) + "x") + extension;
        if (isFile(path)) return ImageFile{path, double(s)};
    }
    return std::nullopt;
}

}  // namespace foundation
