#pragma once
// The floating user-centre button as the pay centre sees it: hidden while the pay centre
// is up, shown again when it closes (unless the user hid it). The user centre's button
// installs its switch; until then the switch only keeps the state it was set to.
#include <functional>

namespace channel::PayFloatButton {

using Switch = std::function<void(bool shown)>;

void show();
void hide();
// Null: back to the switch that only keeps the state.
void install(Switch sw);
// The state last set through show() and hide() (true before either).
bool isShown();

}  // namespace channel::PayFloatButton
