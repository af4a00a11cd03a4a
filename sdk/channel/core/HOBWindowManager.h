#pragma once
// The window the channel SDK draws its overlays on.
#include <memory>

#include "platform/ui/Window.h"

namespace channel {

class HOBWindowManager {
public:
    // The key window when it covers the screen, is visible and opaque (logged); else the
    // frontmost window that does; else the key window (which may be missing).
    static std::shared_ptr<ui::Window> topWindow();
};

}  // namespace channel
