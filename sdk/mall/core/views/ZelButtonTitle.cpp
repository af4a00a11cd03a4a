#include "sdk/mall/core/views/ZelButtonTitle.h"

#include <algorithm>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace mall {

namespace {

// The title's font: the one its attributed title sets, else the title label's.
ui::Font titleFont(ui::Button& button, const std::optional<ui::AttributedString>& attributed) {
    const ui::Font own = button.titleLabel()->font();
    if (!attributed || attributed->length() == 0) return own;
    return attributed->attributesAt(0).font.value_or(own);
}

// A title shrunk under its size is drawn in bold letters without the outline round them:
// an outline of the design's width eats small letters, which then read as a blur of the
// outline's colour on the plate; bold letters of the fill's own colour keep the title's
// contrast with its button.
ui::Font shrunkFont(const ui::Font& font) { return font.isBold() ? font : font.withWeight(ui::FontWeight::Bold); }

// The attributed title with every run in the font at `pointSize`; shrunk, in bold letters,
// a fill's outline dropped (an outline drawn alone is kept: it is the letters).
ui::AttributedString resized(const ui::AttributedString& title, const ui::Font& font, double pointSize, bool shrunk) {
    ui::AttributedString out = title;
    for (const auto& run : title.runs()) {
        ui::TextAttributes attributes = title.attributesAt(run.location);
        ui::TextAttributes change;
        const ui::Font runFont = attributes.font.value_or(font).withSize(pointSize);
        change.font = shrunk ? shrunkFont(runFont) : runFont;
        if (shrunk && attributes.strokeWidth && *attributes.strokeWidth < 0) change.strokeWidth = 0;
        out.addAttributes(run.location, run.length, change);
    }
    return out;
}

}  // namespace

ui::TextAttributes plateTitleStyle(const ui::Font& font, ui::Color fill) {
    ui::TextAttributes style;
    style.font = shrunkFont(font);
    style.foregroundColor = fill;
    return style;
}

ui::Rect fitButtonTitle(ui::Button& button, double pointSize) {
    const auto attributed = button.attributedTitleForState(ui::ControlStateNormal);
    const std::string title = attributed ? attributed->string() : button.titleForState(ui::ControlStateNormal);
    ui::Rect frame = button.frame();
    if (title.empty() || !(pointSize > 0)) return frame;
    const double margin = frame.size.height / 4;
    const ui::Font font = titleFont(button, attributed);
    ui::TextMeasurer& measurer = ui::TextMeasurer::current();
    bool shrunk = false;
    auto widthAt = [&](double size) {
        return measurer.lineWidth(title, (shrunk ? shrunkFont(font) : font).withSize(size));
    };

    const double room = std::max(0.0, frame.size.width - 2 * margin);
    const double least = std::min(pointSize, kZelReadableTextSize);
    double size = pointSize;
    double width = widthAt(size);
    if (width > room && width > 0) {
        shrunk = true;
        width = widthAt(size);
        // Half a point to spare: the title label rounds its width up and measures its line
        // again, and a title shrunk to the very edge would read as cut.
        const double target = std::max(0.0, room - 0.5);
        size = std::max(least, pointSize * target / width);
        // A line's width need not scale exactly with its size: step down until it fits.
        for (int i = 0; i < 8 && (width = widthAt(size)) > target && size > least; ++i)
            size = std::max(least, size * 0.97);
    }
    button.titleLabel()->setFont((shrunk ? shrunkFont(font) : font).withSize(size));
    if (attributed) button.setAttributedTitle(resized(*attributed, font, size, shrunk));

    const double needed = widthAt(size) + 2 * margin;
    if (needed > frame.size.width) {
        double x = frame.midX() - needed / 2;
        // Within the superview where it has room for the wider button.
        if (const ui::View* parent = button.superview(); parent && parent->bounds().width() >= needed)
            x = std::clamp(x, 0.0, parent->bounds().width() - needed);
        frame = {x, frame.origin.y, needed, frame.size.height};
        button.setFrame(frame);
    }
    return frame;
}

}  // namespace mall
