#pragma once
// Small platform services used across the engine core: native alerts shown one after
// another, the system's own words in the device language, the packed system version,
// thread naming, the development-build test and text cutting at character boundaries.
// Apart from setThreadName they are used on the main thread.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ui {
class View;
class Window;
}  // namespace ui

namespace nimbo {

// Shows the engine's alerts; the host layer provides it (over the player's view
// controller).
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // An alert with an empty title, the message and one default-style button; onButton
    // runs when the button is tapped (the alert is then gone).
    virtual void presentAlert(const std::string& message, const std::string& buttonTitle,
                              std::function<void()> onButton) = 0;
    // Removes the alert on screen without animation.
    virtual void dismissAlert() = 0;
};
void setAlertPresenter(std::shared_ptr<AlertPresenter> presenter);

// Queues the text; it is shown when the alerts before it have been closed.
void showAlert(const std::string& text);
// Removes the alert on screen and forgets the queued ones.
void dismissAlerts();

// The folder name of the system's translations for a language code ("zh-Hans" gives
// "zh_CN", "en-GB" gives "English"; unknown codes are used unchanged).
std::string systemLanguageFolder(std::string_view language);
// The key in the system's own translation for the device language; the key itself when
// there is none.
std::string localizedSystemString(const std::string& key);

// major * 2^24 + minor * 2^16 + patch of a version text such as "10.3.1".
int packSystemVersion(std::string_view version);
// The device's system version, packed; computed once.
int iosVersion();
const char* cpuArchName();

// Names the calling thread.
void setThreadName(const char* name);
// True when the app carries a provisioning profile whose entitlements allow debugging.
bool isDevelopmentBuild();

// The text cut to at most maxLength UTF-16 units without splitting a composed character
// sequence (a sequence that straddles the cut is left out).
std::string truncateToComposedCharacters(const std::string& text, size_t maxLength);

// The first window of the application's window list, or null.
std::shared_ptr<ui::Window> keyWindow();
// Set the y (or the height) of the view's frame, keeping the rest; a null view is ignored.
void setViewY(const std::shared_ptr<ui::View>& view, double y);
void setViewHeight(const std::shared_ptr<ui::View>& view, double height);

// fopen with the C library's mode letters.
FILE* fileOpen(const char* path, const char* mode);

}  // namespace nimbo
