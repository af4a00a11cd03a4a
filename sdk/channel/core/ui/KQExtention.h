#pragma once
// Colours of the channel SDK's screens from numbers and hexadecimal texts.
#include <string>

#include "platform/ui/Geometry.h"

namespace channel::KQExtention {

// 0xAARRGGBB: the alpha byte counts only when one of its bits is set, else alpha is 1
// (so 0xRRGGBB is opaque).
ui::Color fromHexValue(unsigned long value);
// 0xRRGGBB with the given alpha; bits above the 24 colour bits are ignored.
ui::Color fromHexValue(unsigned long value, double alpha);
// 0xRGB, 4 bits per channel.
ui::Color fromShortHexValue(unsigned long value);
ui::Color fromShortHexValue(unsigned long value, double alpha);
// "#RRGGBB", "0xRRGGBB" or "RRGGBB" (any case, white space around ignored), opaque; the
// clear colour for any other text: another length, or a digit that is not hexadecimal.
// The channel SDK's one reader of colour texts.
ui::Color colorWithHexString(const std::string& text);

}  // namespace channel::KQExtention

namespace channel {

// The screens' short name for the reader above.
inline ui::Color hex(const std::string& text) {
    return KQExtention::colorWithHexString(text);
}

}  // namespace channel
