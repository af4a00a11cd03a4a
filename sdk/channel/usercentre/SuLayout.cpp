/*
 * Reads the key window's safe-area inset at each call, so the bar bottom follows whichever window
 * is key at that moment.
 */
#include "sdk/channel/usercentre/SuLayout.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace channel::SuLayout {

bool hasBottomInset() {
    auto key = ui::Application::shared().keyWindow();
    return key && key->safeAreaInsets().bottom > 0;
}

double navigationBarBottom() { return hasBottomInset() ? 88 : 64; }

}  // namespace channel::SuLayout
