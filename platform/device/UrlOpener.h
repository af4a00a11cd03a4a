#pragma once
// Opening URLs outside the app, and URLs that other apps open in this one.
//
// Outgoing: http and https go to the system browser when one may be started (the
// "device.openBrowser" setting and a display), else they are only recorded; any other
// scheme goes to the handler registered for it (a test playing another app), else it
// is recorded when the scheme is listed as installed, else opening fails. A browser that
// cannot be started fails the open, and an address longer than browsers take (kLongestURL)
// is not opened at all.
// Incoming: a URL handed over (command line, a test, a scheme handler answering) is
// delivered on the main queue to the incoming handler, which the application sets;
// URLs that arrive before it is set wait for it.
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace device {

class UrlOpener {
public:
    static UrlOpener& shared();

    // The schemes of the apps installed beside this one ("weixin", "alipays", ...);
    // http and https can always be opened. Read from "device.installedSchemes" on first
    // use unless set here.
    void setInstalledSchemes(std::vector<std::string> schemes);
    bool canOpenURL(const std::string& url) const;

    // The longest address opened, in bytes: what browsers take.
    static constexpr std::size_t kLongestURL = 2 * 1024 * 1024;

    // Opens the URL; the completion runs on the main queue with whether it was opened
    // (for the system browser: once it has started, or its opener program has failed).
    void openURL(const std::string& url, std::function<void(bool success)> completion = nullptr);

    using SchemeHandler = std::function<void(const std::string& url)>;
    void registerSchemeHandler(const std::string& scheme, SchemeHandler handler);

    using IncomingHandler = std::function<void(const std::string& url, const std::string& sourceApplication)>;
    void setIncomingHandler(IncomingHandler handler);
    void deliverIncoming(const std::string& url, const std::string& sourceApplication = "");

    // Every URL opened (or attempted), oldest first.
    std::vector<std::string> opened() const;
    void reset();

    // The lower-cased scheme of a URL, or "" when it has none.
    static std::string schemeOf(const std::string& url);
    // Whether a server-given address is a web page's: http or https (any case) with a host.
    static bool isWebAddress(const std::string& url);

private:
    void ensureSchemes() const;
    static bool browserWanted();
    static void launchBrowser(const std::string& url, std::function<void(bool started)> verdict);
    mutable std::mutex mutex_;
    mutable bool schemesLoaded_ = false;
    mutable std::vector<std::string> installed_;
    std::vector<std::pair<std::string, SchemeHandler>> handlers_;
    IncomingHandler incoming_;
    std::vector<std::pair<std::string, std::string>> pendingIncoming_;
    std::vector<std::string> opened_;
};

}  // namespace device
