#pragma once
// Titles the server fills (a price, an amount) on buttons of a fixed design size: a title
// is never cut. It shrinks to fit its button, down to the smallest size a player reads, and
// a title still too wide widens its button about the button's middle. A shrunk title keeps
// its contrast with its button: its letters turn bold and lose the outline that small
// letters drown in.
#include "platform/ui/Button.h"
#include "sdk/mall/core/views/ZelLabel.h"

namespace mall {

// Shows the button's title of the normal state (plain or attributed) at `pointSize`, or
// smaller where it is wider than the button less a quarter of its height each side (the
// rounded ends of its plate), but not under kZelReadableTextSize; then widens the button
// about its middle, kept within its superview's bounds where they leave room, when the
// title is wider still. Returns the button's frame.
ui::Rect fitButtonTitle(ui::Button& button, double pointSize);

}  // namespace mall
