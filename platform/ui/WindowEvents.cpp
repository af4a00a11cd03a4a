#include "platform/ui/WindowEvents.h"

#include "platform/gl/WindowEvent.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Touch.h"

namespace ui {

bool handleWindowEvent(const gl::WindowEvent& event) {
    switch (event.type) {
        case gl::WindowEvent::Type::Touch: {
            TouchInput input;
            input.id = static_cast<long>(event.touchId);
            input.location = {event.x, event.y};
            input.timestamp = event.timestamp;
            switch (event.phase) {
                case gl::TouchPhase::Began: input.phase = TouchPhase::Began; break;
                case gl::TouchPhase::Moved: input.phase = TouchPhase::Moved; break;
                case gl::TouchPhase::Ended: input.phase = TouchPhase::Ended; break;
                case gl::TouchPhase::Cancelled: input.phase = TouchPhase::Cancelled; break;
            }
            Application::shared().sendTouch(input);
            return true;
        }
        case gl::WindowEvent::Type::Text:
            if (!Keyboard::shared().input()) return false;
            Keyboard::shared().type(event.text);
            return true;
        case gl::WindowEvent::Type::KeyDown:
            if (!Keyboard::shared().input()) return false;
            switch (event.key) {
                case gl::Key::Return: Keyboard::shared().pressReturn(); return true;
                case gl::Key::Backspace: Keyboard::shared().deleteBackward(); return true;
                default: return false;
            }
        case gl::WindowEvent::Type::FocusLost:
            // A window in the background is an app in the background: the game pauses.
            Application::shared().enterBackground();
            return true;
        case gl::WindowEvent::Type::FocusGained:
            if (Application::shared().isLaunched()) {
                Application::shared().enterForeground();
                Application::shared().becomeActive();
            }
            return true;
        case gl::WindowEvent::Type::Resized:
            Application::shared().setScreenSize(event.width, event.height);
            return true;
        default:
            return false;
    }
}

}  // namespace ui
