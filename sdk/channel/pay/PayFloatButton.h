#pragma once
// The floating user-centre button as the pay centre sees it: hidden while the pay centre
// is up, shown again when it closes (unless the user hid it). Without an installed switch
// it shows and hides the SDK's floating button.
#include <functional>

namespace channel::PayFloatButton {

using Switch = std::function<void(bool shown)>;

void show();
void hide();
// Null: back to the SDK's floating button.
void install(Switch sw);
// The state last set through show() and hide() (true before either).
bool isShown();

}  // namespace channel::PayFloatButton
