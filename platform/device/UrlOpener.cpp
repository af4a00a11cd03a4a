#include "platform/device/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"

extern char** environ;

namespace device {

UrlOpener& UrlOpener::shared() {
    static UrlOpener* opener = new UrlOpener();
    return *opener;
}

std::string UrlOpener::schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    std::string scheme = url.substr(0, colon);
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

bool UrlOpener::isWebAddress(const std::string& url) {
    const std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https") return false;
    const std::size_t start = url.find("://");
    return start != std::string::npos && start + 3 < url.size() && url[start + 3] != '/';
}

void UrlOpener::setInstalledSchemes(std::vector<std::string> schemes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& s : schemes) std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    installed_ = std::move(schemes);
    schemesLoaded_ = true;
}

void UrlOpener::ensureSchemes() const {
    if (schemesLoaded_) return;
    schemesLoaded_ = true;
    foundation::Value list = foundation::Settings::shared().value("device.installedSchemes");
    if (!list.isArray()) return;
    for (const auto& v : list.asArray()) {
        if (!v.isString()) continue;
        std::string s = v.asString();
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        installed_.push_back(s);
    }
}

bool UrlOpener::canOpenURL(const std::string& url) const {
    std::string scheme = schemeOf(url);
    if (scheme.empty()) return false;
    if (scheme == "http" || scheme == "https") return true;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [s, h] : handlers_)
        if (s == scheme) return true;
    ensureSchemes();
    return std::find(installed_.begin(), installed_.end(), scheme) != installed_.end();
}

bool UrlOpener::launchBrowser(const std::string& url) {
    if (!foundation::Settings::shared().boolean("device.openBrowser", false)) return false;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    // The URL is one argument of the opener program: no shell sees it.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
    // Reap it in the background so it leaves no zombie.
    foundation::dispatch::globalQueue()->async([pid] {
        int status;
        waitpid(pid, &status, 0);
    });
    return true;
}

void UrlOpener::openURL(const std::string& url, std::function<void(bool success)> completion) {
    std::string scheme = schemeOf(url);
    bool success = false;
    SchemeHandler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        opened_.push_back(url);
        for (const auto& [s, h] : handlers_)
            if (s == scheme) handler = h;
    }
    if (scheme.empty()) {
        success = false;
    } else if (handler) {
        handler(url);
        success = true;
    } else if (scheme == "http" || scheme == "https") {
        launchBrowser(url);
        success = true;  // shown in the browser, or recorded when none can be started
    } else {
        success = canOpenURL(url);
    }
    foundation::logf(foundation::LogLevel::Info, "device", "open URL (%s): %s", success ? "opened" : "refused",
                     scheme.c_str());
    if (completion) foundation::dispatch::mainQueue()->async([completion, success] { completion(success); });
}

void UrlOpener::registerSchemeHandler(const std::string& scheme, SchemeHandler handler) {
    std::string s = scheme;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [&](const auto& p) { return p.first == s; }),
                    handlers_.end());
    if (handler) handlers_.emplace_back(s, std::move(handler));
}

void UrlOpener::setIncomingHandler(IncomingHandler handler) {
    std::vector<std::pair<std::string, std::string>> pending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_ = std::move(handler);
        if (incoming_) pending.swap(pendingIncoming_);
    }
    for (auto& [url, source] : pending) deliverIncoming(url, source);
}

void UrlOpener::deliverIncoming(const std::string& url, const std::string& sourceApplication) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!incoming_) {
            pendingIncoming_.emplace_back(url, sourceApplication);
            return;
        }
    }
    foundation::dispatch::mainQueue()->async([this, url, sourceApplication] {
        IncomingHandler handler;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            handler = incoming_;
        }
        if (handler) handler(url, sourceApplication);
    });
}

std::vector<std::string> UrlOpener::opened() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
}

void UrlOpener::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    schemesLoaded_ = false;
    installed_.clear();
    handlers_.clear();
    incoming_ = nullptr;
    pendingIncoming_.clear();
    opened_.clear();
}

}  // namespace device
