#pragma once
// Titles the server fills (a price, an amount) on buttons of a fixed design size: a title
// is never cut. It shrinks to fit its button, down to the smallest size a player reads, and
// a title still too wide widens its button about the button's middle. A shrunk title keeps
// its contrast with its button: its letters turn bold and lose the outline that small
// letters drown in. Light titles on the mall's coloured plates take that look at every
// size.
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "sdk/mall/core/views/ZelLabel.h"

namespace mall {

// The look of a light text (white letters) on a coloured plate, a buy or claim button's or
// a count's strip: the font's bold letters in the fill's colour, without the outline the
// design draws round them. At the sizes these texts take, a dark outline of the design's
// width eats into the thin strokes of the letters, which then read as a blur of the
// outline's colour on the plate; bold letters of their own colour keep their contrast.
ui::TextAttributes plateTitleStyle(const ui::Font& font, ui::Color fill = ui::Color::whiteColor());

// Shows the button's title of the normal state (plain or attributed) at `pointSize`, or
// smaller where it is wider than the button less a quarter of its height each side (the
// rounded ends of its plate), but not under kZelReadableTextSize; then widens the button
// about its middle, kept within its superview's bounds where they leave room, when the
// title is wider still. Returns the button's frame.
ui::Rect fitButtonTitle(ui::Button& button, double pointSize);

}  // namespace mall
