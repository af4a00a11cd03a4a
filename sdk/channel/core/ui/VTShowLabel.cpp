/*
 * Remembers the origin and width that each setFrame applies, so setText can shrink the label to
 * one line at that place while it measures the whole text at width w_.
 */
#include "sdk/channel/core/ui/VTShowLabel.h"

#include <cmath>

namespace channel {

void VTShowLabel::setFrame(const ui::Rect& frame) {
    ui::Label::setFrame(frame);
    x_ = frame.origin.x;
    y_ = frame.origin.y;
    width_ = frame.size.width;
    setNumberOfLines(0);
}

void VTShowLabel::setText(const std::string& text) {
    ui::Label::setText(text);
    const double lineHeight = font().lineHeight();
    textHeight_ = ui::measureText(text, font(), w_).height;
    setFrame({x_, y_, width_, lineHeight});
    maxHeight_ = static_cast<int>(std::ceil(textHeight_));
    // The division truncates: text 35.8 high with a 17.9 line gives maxHeight 36 and rows 2. A
    // zero line height gives 0 rows.
    rows_ = lineHeight > 0 ? static_cast<int>(maxHeight_ / lineHeight) : 0;
}

}  // namespace channel
