#include "platform/foundation/Bundle.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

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

}  // namespace

Bundle Bundle::mainBundle() {
    std::lock_guard<std::mutex> lock(bundleMutex());
    if (mainPath().empty()) mainPath() = defaultMainPath();
    return Bundle(mainPath());
}

void Bundle::setMainBundlePath(const std::string& path) {
    std::string resolved = path;
    if (!resolved.empty()) {
        std::error_code ec;
        fs::path absolute = fs::absolute(resolved, ec);
        if (!ec) resolved = absolute.lexically_normal().string();
        while (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
    }
    std::lock_guard<std::mutex> lock(bundleMutex());
    mainPath() = resolved;
}

}  // namespace foundation
