/*
 * Keeps a single display link in function-local static state. tick hands the player's screens to
 * presentScreens while the player's own frame loop is not running, and counts each present that
 * returned true. The first tick after a start forces a present.
 */
#include "runtime/ios/NimboScreenTicker.h"

#include "platform/foundation/RunLoop.h"
#include "platform/gl/CADisplayLink.h"
#include "platform/ui/Application.h"
#include "runtime/ios/NimboNativePlayer_ios.h"

namespace nimbo {

namespace {

struct TickerState {
    std::shared_ptr<gl::CADisplayLink> link;
    // The first picture is presented even when no screen shows: the window is not left
    // without a picture until the game's first frame.
    bool presentedOnce = false;
    unsigned long presents = 0;
};

TickerState& state() {
    static TickerState s;
    return s;
}

}  // namespace

void NimboScreenTicker::start() {
    TickerState& s = state();
    // start does nothing while a link exists; otherwise presentedOnce is reset so the next tick
    // forces a picture.
    if (s.link) return;
    s.presentedOnce = false;
    s.link = gl::CADisplayLink::displayLink([](gl::CADisplayLink&) { tick(); });
    s.link->addToRunLoop(foundation::RunLoop::main());
}

void NimboScreenTicker::stop() {
    TickerState& s = state();
    if (!s.link) return;
    s.link->invalidate();
    s.link.reset();
}

bool NimboScreenTicker::isRunning() { return state().link != nullptr; }

unsigned long NimboScreenTicker::presentCount() { return state().presents; }

void NimboScreenTicker::tick() {
    ui::Application& app = ui::Application::shared();
    // Before launch, or while the app is inactive, a tick changes nothing, not even presentedOnce.
    if (!app.isLaunched() || app.applicationState() != ui::ApplicationState::Active) return;
    NimboNativePlayer_ios* player = NimboNativePlayer_ios::getInstance();
    TickerState& s = state();
    // getInstance makes the player if there is none. While the frames run, presentedOnce is still
    // set, so once the loop stops only changed screens are presented.
    if (player->framesRunning()) {
        s.presentedOnce = true;
        return;
    }
    if (player->presentScreens(!s.presentedOnce)) ++s.presents;
    s.presentedOnce = true;
}

}  // namespace nimbo
