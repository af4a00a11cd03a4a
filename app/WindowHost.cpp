/*
 * The constructor starts the screen ticker and, when there is a window, sets the window's event
 * handler and backs the general pasteboard with the window's clipboard. The destructor stops the
 * ticker and clears both.
 */
#include "app/WindowHost.h"

#include "platform/device/Pasteboard.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gl/DisplayBackend.h"
#include "platform/gl/Window.h"
#include "platform/gl/WindowEvent.h"
#include "platform/ui/WindowEvents.h"
#include "runtime/ios/NimboScreenTicker.h"

namespace app {

WindowHost::WindowHost(gl::DisplayBackend& backend, foundation::RunLoop& loop) : backend_(backend) {
    nimbo::NimboScreenTicker::start();
    gl::Window* window = backend.window();
    // Without a window only the ticker runs, and the destructor's window check matches that.
    if (!window) return;
    // The handler holds this and the loop by reference, so the destructor must clear it before
    // either goes.
    window->setEventHandler([this, &loop](const gl::WindowEvent& event) {
        if (event.type == gl::WindowEvent::Type::CloseRequested) {
            foundation::log(foundation::LogLevel::Info, "app", "window closed");
            closeRequested_ = true;
            // A close request stops the loop and is not passed on to the application.
            loop.stop();
            return;
        }
        ui::handleWindowEvent(event);
    });
    device::Pasteboard::general().setBackend({[window] { return window->clipboardText(); },
                                              [window](const std::string& text) { window->setClipboardText(text); }});
}

WindowHost::~WindowHost() {
    nimbo::NimboScreenTicker::stop();
    if (gl::Window* window = backend_.window()) {
        // Cleared so that no event reaches a host that is gone.
        window->setEventHandler(nullptr);
        device::Pasteboard::general().setBackend({});
    }
}

}  // namespace app
