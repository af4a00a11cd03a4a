/*
 * Records each show or hide in a function-local static State, then passes it to the installed
 * switch or, when none is installed, to HelperButton.
 */
#include "sdk/channel/pay/PayFloatButton.h"

#include "sdk/channel/login/HelperButton.h"

namespace channel::PayFloatButton {
namespace {

struct State {
    Switch sw;
    bool shown = true;
};

State& state() {
    static State s;
    return s;
}

void set(bool shown) {
    // Stored before dispatch, so isShown follows the requests whichever side acts on them.
    state().shown = shown;
    if (state().sw) state().sw(shown);
    else if (shown) HelperButton::show();
    else HelperButton::hide();
}

}  // namespace

void show() { set(true); }
void hide() { set(false); }
void install(Switch sw) { state().sw = std::move(sw); }
bool isShown() { return state().shown; }

}  // namespace channel::PayFloatButton
