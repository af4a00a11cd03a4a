/*
 * Keeps the app home in one process-wide path guarded by a mutex, and the first read fills it with
 * defaultRoot() if setRoot() has not run. setRoot() normalizes a path, stores it and creates the
 * four folders at once. The folder accessors go through resolvedRoot(), which makes the default
 * home's folders only on the first folder request, while root() itself never touches the disk.
 * applyCommandLine() passes --home to setRoot() and --resources to the main bundle.
 */
#include "platform/foundation/AppHome.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace fs = std::filesystem;

namespace foundation {

namespace {

std::mutex& homeMutex() {
    static std::mutex m;
    return m;
}

std::string& homePath() {
    static std::string path;
    return path;
}

bool createLayout(const std::string& root) {
    std::error_code ec;
    // Creating Library/Caches also creates Library, so these four entries give the full layout;
    // the first failure stops the loop and leaves the folders made so far in place.
    for (const char* sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"}) {
        fs::create_directories(fs::path(root) / sub, ec);
        if (ec) {
            logf(LogLevel::Error, "AppHome", "cannot create %s/%s: %s", root.c_str(), sub, ec.message().c_str());
            return false;
        }
    }
    return true;
}

bool& layoutMade() {
    static bool made = false;
    return made;
}

// The home in force; the default one gets its folders when a folder is first asked for,
// so that merely reading the settings leaves no trace on disk.
std::string resolvedRoot(bool makeLayout) {
    std::lock_guard<std::mutex> lock(homeMutex());
    // Empty only before any setRoot(), since setRoot() always stores a non-empty path.
    if (homePath().empty()) {
        homePath() = AppHome::defaultRoot();
        layoutMade() = false;
    }
    // A failed creation leaves layoutMade() false, so the next folder request tries again.
    if (makeLayout && !layoutMade()) layoutMade() = createLayout(homePath());
    return homePath();
}

}  // namespace

std::string AppHome::defaultRoot() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return (fs::path(data) / "nimbo" / "home").string();
    const char* home = std::getenv("HOME");
    fs::path base = home && *home ? fs::path(home) : fs::temp_directory_path();
    return (base / ".local" / "share" / "nimbo" / "home").string();
}

bool AppHome::setRoot(const std::string& path) {
    std::string root = path.empty() ? defaultRoot() : path;
    std::error_code ec;
    fs::path absolute = fs::absolute(root, ec);
    if (!ec) root = absolute.lexically_normal().string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::lock_guard<std::mutex> lock(homeMutex());
    homePath() = root;
    layoutMade() = createLayout(root);
    return layoutMade();
}

std::string AppHome::root() { return resolvedRoot(false); }
std::string AppHome::documents() { return resolvedRoot(true) + "/Documents"; }
std::string AppHome::library() { return resolvedRoot(true) + "/Library"; }
std::string AppHome::caches() { return resolvedRoot(true) + "/Library/Caches"; }
std::string AppHome::preferences() { return resolvedRoot(true) + "/Library/Preferences"; }
std::string AppHome::tmp() { return resolvedRoot(true) + "/tmp"; }

bool AppHome::applyCommandLine(int argc, const char* const* argv) {
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Each argument is tried against both options: "--home=/x" gives "/x", and "--home=" gives
        // an empty value, which setRoot() turns back into the default home.
        for (std::string_view option : {"--home", "--resources"}) {
            std::string value;
            if (arg == option) {
                if (i + 1 >= argc) {
                    logf(LogLevel::Error, "AppHome", "%.*s needs a folder", int(option.size()), option.data());
                    ok = false;
                    continue;
                }
                value = argv[++i];
            } else if (arg.size() > option.size() && arg.substr(0, option.size()) == option &&
                       arg[option.size()] == '=') {
                value = std::string(arg.substr(option.size() + 1));
            } else {
                continue;
            }
            if (option == "--home") {
                // setRoot() is called first so that it still runs after an earlier option has
                // failed.
                ok = setRoot(value) && ok;
            } else {
                Bundle::setMainBundlePath(value);
            }
            // The matched argument, and a value consumed through ++i, are not looked at again; the
            // outer loop resumes after them.
            break;
        }
    }
    return ok;
}

}  // namespace foundation
