/*
 * Routes URLs the app opens and those handed to it. openURL records every URL within the length
 * limit, then gives it to a registered scheme handler, to the system browser for web addresses
 * when the setting and a display allow, or judges it by canOpenURL; the outcome is logged and
 * reported on the main queue. Installed schemes come from the setting device.installedSchemes on
 * first need unless set directly. Incoming URLs wait until an incoming handler is set, then reach
 * it on the main queue.
 */
#include "platform/device/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"

// The process environment, passed on to the spawned opener program.
extern char** environ;

namespace device {

namespace {

// How long the opener program has to say that it found no browser.
constexpr std::chrono::seconds kBrowserStartSeconds{3};

}  // namespace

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
    // Marking them loaded keeps ensureSchemes from appending the setting's list later.
    schemesLoaded_ = true;
}

// Reads the setting once until reset; its caller holds mutex_. A setting that is not an array
// leaves the list empty, and non-string entries are skipped.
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
    // Web addresses pass on scheme alone; otherwise a registered handler or an installed scheme
    // makes the URL openable.
    if (scheme.empty() || url.size() > kLongestURL) return false;
    if (scheme == "http" || scheme == "https") return true;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [s, h] : handlers_)
        if (s == scheme) return true;
    ensureSchemes();
    return std::find(installed_.begin(), installed_.end(), scheme) != installed_.end();
}

bool UrlOpener::browserWanted() {
    // Off unless the setting is on, and then only with an X11 or Wayland display named in the
    // environment.
    if (!foundation::Settings::shared().boolean("device.openBrowser", false)) return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

void UrlOpener::launchBrowser(const std::string& url, std::function<void(bool started)> verdict) {
    // The URL is one argument of the opener program: no shell sees it.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid;
    // posix_spawnp returns the error number itself, hence strerror of its result; the verdict then
    // comes at once on the calling thread.
    if (const int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ)) {
        foundation::logf(foundation::LogLevel::Warning, "device", "the system browser cannot be started: %s",
                         std::strerror(error));
        verdict(false);
        return;
    }
    // The opener program ends at once when it finds no browser to start; one still running
    // after a while has started one (it may wait for the browser to close). It is reaped in
    // the background so it leaves no zombie.
    foundation::dispatch::globalQueue()->async([pid, verdict = std::move(verdict)] {
        const auto deadline = std::chrono::steady_clock::now() + kBrowserStartSeconds;
        int status = 0;
        pid_t ended = 0;
        // Polls every 20 ms until kBrowserStartSeconds pass; ended stays 0 while the program runs.
        while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Still running at the deadline counts as started; the verdict is given before the
        // blocking wait so the caller is not held until the browser closes.
        if (ended == 0) {
            verdict(true);
            waitpid(pid, &status, 0);
            return;
        }
        // A non-zero exit status, an end by signal, or a waitpid error (ended of -1) all count as
        // not started.
        const bool started = ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!started)
            foundation::logf(foundation::LogLevel::Warning, "device",
                             "the system browser did not start: its opener ended with status %d",
                             WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        verdict(started);
    });
}

void UrlOpener::openURL(const std::string& url, std::function<void(bool success)> completion) {
    const std::string scheme = schemeOf(url);
    // The outcome is logged and handed to the completion on the main queue: "failed" when
    // the system browser did not start.
    auto finish = [completion, scheme](bool success, const char* failure = "refused") {
        foundation::dispatch::mainQueue()->async([completion, scheme, success, failure] {
            foundation::logf(foundation::LogLevel::Info, "device", "open URL (%s): %s", success ? "opened" : failure,
                             scheme.c_str());
            if (completion) completion(success);
        });
    };
    // A URL over the limit is not recorded in opened_ and reaches no handler.
    if (url.size() > kLongestURL) {
        foundation::logf(foundation::LogLevel::Warning, "device",
                         "an address of %zu bytes is not opened: browsers take at most %zu", url.size(),
                         kLongestURL);
        finish(false);
        return;
    }
    SchemeHandler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        opened_.push_back(url);
        // registerSchemeHandler keeps one handler per scheme; it is copied so it runs after the
        // lock is released and may call back into the opener.
        for (const auto& [s, h] : handlers_)
            if (s == scheme) handler = h;
    }
    if (scheme.empty()) {
        finish(false);
    } else if (handler) {
        handler(url);
        finish(true);
    } else if (scheme == "http" || scheme == "https") {
        // Shown in the system browser when one may be started; else only recorded.
        if (browserWanted()) launchBrowser(url, [finish](bool started) { finish(started, "failed"); });
        else finish(true);
    } else {
        // Other schemes open nothing here; the result only tells whether canOpenURL accepts them.
        finish(canOpenURL(url));
    }
}

void UrlOpener::registerSchemeHandler(const std::string& scheme, SchemeHandler handler) {
    std::string s = scheme;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    std::lock_guard<std::mutex> lock(mutex_);
    // Registering again replaces the old handler; an empty handler only unregisters the scheme.
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [&](const auto& p) { return p.first == s; }),
                    handlers_.end());
    if (handler) handlers_.emplace_back(s, std::move(handler));
}

void UrlOpener::setIncomingHandler(IncomingHandler handler) {
    std::vector<std::pair<std::string, std::string>> pending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_ = std::move(handler);
        // Clearing the handler keeps the waiting URLs; setting one takes them all, delivered in
        // arrival order after the lock is released.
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
    // The handler is read again when the block runs, so one cleared or replaced meanwhile decides
    // the delivery; a cleared handler drops the URL rather than queueing it again.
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
    // Clearing schemesLoaded_ makes the next canOpenURL read the installed schemes from settings
    // again.
    schemesLoaded_ = false;
    installed_.clear();
    handlers_.clear();
    incoming_ = nullptr;
    pendingIncoming_.clear();
    opened_.clear();
}

}  // namespace device
