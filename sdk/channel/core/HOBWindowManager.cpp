/*
 * Picks the window for overlays by testing candidates against one rule: a frame equal to the
 * screen bounds, not hidden, and opaque. The key window is tried first, then the application's
 * windows from the end of the list backwards. If none qualifies, the key window is returned
 * anyway.
 */
#include "sdk/channel/core/HOBWindowManager.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace channel {

std::shared_ptr<ui::Window> HOBWindowManager::topWindow() {
    ui::Application& app = ui::Application::shared();
    ui::Rect screen = ui::Screen::main().bounds();
    auto qualifies = [&](const std::shared_ptr<ui::Window>& w) {
        return w && w->frame() == screen && !w->isHidden() && w->isOpaque();
    };
    auto key = app.keyWindow();
    if (qualifies(key)) {
        foundation::log(foundation::LogLevel::Debug, "channel", "keyWindow = " + key->className());
        return key;
    }
    auto windows = app.windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (qualifies(*it)) return *it;
    return key;
}

}  // namespace channel
