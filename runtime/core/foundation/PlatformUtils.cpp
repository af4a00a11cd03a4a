/*
 * Platform helpers: an alert queue, the system's translated strings, the packed system version,
 * thread naming, a development-build test, truncation by composed characters and view frame edits.
 * The alert queue shows one text at a time through its presenter. Each alert's dismiss callback
 * removes that text and shows the next. A generation counter lets setAlertPresenter and
 * dismissAlerts cancel callbacks from alerts already gone. The queue is a plain static with no
 * lock of its own.
 */
#include "runtime/core/foundation/PlatformUtils.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <optional>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "runtime/core/foundation/PlatformFiles.h"

namespace nimbo {
namespace {

// The alert queue: texts in the order they were queued, the first one on screen.
struct AlertQueue {
    std::shared_ptr<AlertPresenter> presenter;
    std::deque<std::string> texts;
    bool shown = false;
    // Changes whenever the queue is dropped, so a late tap on a dismissed alert does nothing.
    unsigned generation = 0;
};
AlertQueue& alertQueue() {
    static AlertQueue queue;
    return queue;
}

void showFirstAlert() {
    AlertQueue& q = alertQueue();
    if (q.texts.empty() || !q.presenter) return;
    // The callback captures only the generation, so later it can tell whether the queue was
    // dropped in the meantime.
    unsigned generation = q.generation;
    q.shown = true;
    std::shared_ptr<AlertPresenter> presenter = q.presenter;
    presenter->presentAlert(q.texts.front(), localizedSystemString("Cancel"), [generation] {
        AlertQueue& queue = alertQueue();
        // A different generation means the queue was dropped or replaced since this alert was
        // shown, so the tap is ignored.
        if (queue.generation != generation || queue.texts.empty()) return;
        queue.texts.pop_front();
        queue.shown = false;
        ++queue.generation;
        showFirstAlert();
    });
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Reads a base-10 number at pos and moves past it (0 when there is none).
int readNumber(std::string_view text, size_t& pos) {
    long value = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos++] - '0');
        // Clamps at 0xFFFF, so a long run of digits cannot overflow.
        if (value > 0xFFFF) value = 0xFFFF;
    }
    return static_cast<int>(negative ? -value : value);
}

std::atomic<int> g_cachedVersion{0};

}  // namespace

void setAlertPresenter(std::shared_ptr<AlertPresenter> presenter) {
    AlertQueue& q = alertQueue();
    q.presenter = std::move(presenter);
    // Queued texts are dropped without asking the old presenter to dismiss what it shows.
    q.texts.clear();
    q.shown = false;
    ++q.generation;
}

void showAlert(const std::string& text) {
    AlertQueue& q = alertQueue();
    q.texts.push_back(text);
    // Only the first text starts a presentation; later ones wait for the dismiss callback.
    if (q.texts.size() == 1) showFirstAlert();
}

void dismissAlerts() {
    AlertQueue& q = alertQueue();
    if (q.shown && q.presenter) q.presenter->dismissAlert();
    q.texts.clear();
    q.shown = false;
    ++q.generation;
}

std::string systemLanguageFolder(std::string_view language) {
    // The first match wins, and a match is a case-sensitive substring anywhere in the tag. "fr-CA"
    // gives French, and an unmatched "ko" comes back unchanged.
    if (contains(language, "zh-Hans")) return "zh_CN";
    if (contains(language, "en")) return "English";
    if (contains(language, "fr")) return "French";
    if (contains(language, "zh-Hant")) return "zh_TW";
    if (contains(language, "ja")) return "Japanese";
    if (contains(language, "es")) return "Spanish";
    if (contains(language, "it")) return "Italian";
    if (contains(language, "de")) return "German";
    return std::string(language);
}

// The system's own translations live in the sub-bundle "SystemUI" of the main bundle,
// one "<folder>.lproj" per language with a "Localizable" table.
std::string localizedSystemString(const std::string& key) {
    std::optional<foundation::Bundle> systemBundle = foundation::Bundle::mainBundle().bundleNamed("SystemUI");
    // Each missing step falls back to returning the key itself.
    if (!systemBundle) return key;
    std::string folder = systemLanguageFolder(foundation::Settings::shared().deviceProfile().language);
    std::string languagePath = systemBundle->pathForResource(folder, "lproj");
    if (languagePath.empty()) return key;
    std::optional<foundation::Bundle> language = foundation::Bundle::bundleWithPath(languagePath);
    if (!language) return key;
    return language->localizedString(key, "", "Localizable");
}

int packSystemVersion(std::string_view version) {
    size_t pos = 0;
    int major = readNumber(version, pos);
    int minor = 0, patch = 0;
    if (pos < version.size()) {
        ++pos;  // the separator, whatever it is
        minor = readNumber(version, pos);
        if (pos < version.size()) {
            ++pos;
            patch = readNumber(version, pos);
        }
    }
    // Example: "14.2.1" gives (14 << 24) + (2 << 16) + 1 = 235012097, and "15" alone gives 15 <<
    // 24 = 251658240.
    return static_cast<int>((static_cast<unsigned>(major) << 24) + (static_cast<unsigned>(minor) << 16) +
                            static_cast<unsigned>(patch));
}

int iosVersion() {
    int cached = g_cachedVersion.load();
    // Zero marks "not computed yet"; two threads making the first call at once just compute the
    // same value twice.
    if (cached != 0) return cached;
    cached = packSystemVersion(foundation::Settings::shared().deviceProfile().systemVersion);
    g_cachedVersion.store(cached);
    return cached;
}

const char* cpuArchName() { return "arm64"; }

void setThreadName(const char* name) {
    if (!name) return;
    // Thread names are limited to 15 bytes.
    char shortName[16] = {};
    size_t i = 0;
    // Longer names are cut to 15 bytes plus the terminating NUL rather than rejected.
    for (; i < 15 && name[i]; ++i) shortName[i] = name[i];
    pthread_setname_np(pthread_self(), shortName);
}

bool isDevelopmentBuild() {
    std::string profilePath = foundation::Bundle::mainBundle().pathForResource("embedded", "mobileprovision");
    // Without an embedded provisioning profile, the build is not a development build.
    if (profilePath.empty()) return false;
    ByteBuffer bytes = PlatformFiles::readFile(profilePath);
    std::string_view text = bytes.view();
    // The profile is a signed envelope around an XML property list.
    size_t begin = text.find("<plist");
    size_t end = text.find("</plist>");
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) return false;
    // end + 8 takes in the closing tag, which is 8 characters long.
    foundation::Value profile = foundation::PropertyList::fromData(text.substr(begin, end + 8 - begin));
    const foundation::Value& entitlements = profile["Entitlements"];
    if (!entitlements.isDictionary()) return false;
    const foundation::Value& allowed = entitlements["get-task-allow"];
    // Only a numeric entry that reads as true counts; anything else gives false.
    return allowed.isNumber() && allowed.boolValue();
}

std::string truncateToComposedCharacters(const std::string& text, size_t maxLength) {
    // maxLength counts UTF-16 units.
    if (foundation::utf16::length(text) <= maxLength) return text;
    // Cuts at the start of the composed sequence that holds unit maxLength, so a sequence
    // straddling the limit is dropped whole. Example: with limit 3 and an emoji in units 2 and 3,
    // the result keeps units 0 and 1.
    foundation::TextRange sequence = foundation::utf16::rangeOfComposedCharacterSequenceAtIndex(text, maxLength);
    return foundation::utf16::substringTo(text, sequence.location);
}

std::shared_ptr<ui::Window> keyWindow() {
    std::vector<std::shared_ptr<ui::Window>> windows = ui::Application::shared().windows();
    // Returns the application's first window, or null when there is none.
    return windows.empty() ? nullptr : windows.front();
}

void setViewY(const std::shared_ptr<ui::View>& view, double y) {
    if (!view) return;
    ui::Rect frame = view->frame();
    // Only the origin's y changes; x and the size are kept.
    frame.origin.y = y;
    view->setFrame(frame);
}

void setViewHeight(const std::shared_ptr<ui::View>& view, double height) {
    if (!view) return;
    ui::Rect frame = view->frame();
    // Only the height changes; the origin and the width are kept.
    frame.size.height = height;
    view->setFrame(frame);
}

FILE* fileOpen(const char* path, const char* mode) { return std::fopen(path, mode); }

}  // namespace nimbo
