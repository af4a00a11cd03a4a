/*
 * Keeps one process-wide registry of makers, one per window type and skin plus one per boot popup,
 * and builds mall windows and popups through it. A missing or empty maker gives null. It also
 * finds the mall windows already shown: it walks the host window's subviews, then its root view
 * controller's view's subviews, and keeps those of the asked skin.
 */
#include "sdk/mall/core/ZelPropsWindows.h"

#include <map>
#include <mutex>

#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace mall {
namespace {

// Window makers are keyed by the pair (type, portrait), so "2" landscape and "2" portrait are
// separate entries. Registering the same pair again replaces the earlier maker.
struct Makers {
    std::map<std::pair<std::string, bool>, ZelPropsClasses::WindowMaker> windows;
    ZelPropsClasses::LimitTimeMaker limitTime;
    ZelPropsClasses::LimitBuyMaker limitBuy;
};

// A function-local static, built on the first call and shared by every register, make and reset
// call.
Makers& makers() {
    static Makers m;
    return m;
}

// Only direct subviews are looked at, not deeper descendants. With Any, both skins are kept.
void collect(const ui::View& parent, ZelPropsSkin skin, std::vector<std::shared_ptr<ZelPropsWindow>>& out) {
    for (const auto& sub : parent.subviews()) {
        auto window = std::dynamic_pointer_cast<ZelPropsWindow>(sub);
        if (!window) continue;
        if (skin == ZelPropsSkin::Landscape && window->isPortraitSkin()) continue;
        if (skin == ZelPropsSkin::Portrait && !window->isPortraitSkin()) continue;
        out.push_back(std::move(window));
    }
}

}  // namespace

void ZelPropsClasses::registerWindow(const std::string& type, bool portrait, WindowMaker maker) {
    makers().windows[{type, portrait}] = std::move(maker);
}
void ZelPropsClasses::registerLimitTimePopup(LimitTimeMaker maker) { makers().limitTime = std::move(maker); }
void ZelPropsClasses::registerLimitBuyPopup(LimitBuyMaker maker) { makers().limitBuy = std::move(maker); }
// Swaps in an empty registry, so every later make call gives null until makers are registered
// again.
void ZelPropsClasses::reset() { makers() = Makers(); }

std::shared_ptr<ZelPropsWindow> ZelPropsClasses::makeWindow(const std::string& type, bool portrait) {
    auto it = makers().windows.find({type, portrait});
    return it != makers().windows.end() && it->second ? it->second() : nullptr;
}
std::shared_ptr<ZelJHLimitTimePopup> ZelPropsClasses::makeLimitTimePopup() {
    return makers().limitTime ? makers().limitTime() : nullptr;
}
std::shared_ptr<ZelJHLimitBuyPopup> ZelPropsClasses::makeLimitBuyPopup() {
    return makers().limitBuy ? makers().limitBuy() : nullptr;
}

std::vector<std::shared_ptr<ZelPropsWindow>> openPropsWindows(ZelPropsSkin skin) {
    std::vector<std::shared_ptr<ZelPropsWindow>> out;
    auto host = ui::Application::shared().delegateWindow();
    if (!host) return out;
    collect(*host, skin, out);
    // The root controller's view is searched only once it is loaded. The host's own subviews come
    // first in the result.
    if (auto root = host->rootViewController(); root && root->isViewLoaded()) collect(*root->view(), skin, out);
    return out;
}

std::shared_ptr<ui::View> zelHostWindow() { return ui::Application::shared().delegateWindow(); }

}  // namespace mall
