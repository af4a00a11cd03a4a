#include "sdk/mall/core/views/ZelLabel.h"

#include <vector>

#include "platform/foundation/Utf16.h"

namespace mall {

std::shared_ptr<ui::Label> makeLabel(const ui::Font& font, ui::Color color, std::optional<ui::TextAlignment> alignment,
                                     std::optional<int> lines) {
    auto label = makeLabel(color, alignment, lines);
    label->setFont(font);
    return label;
}

std::shared_ptr<ui::Label> makeLabel(ui::Color color, std::optional<ui::TextAlignment> alignment,
                                     std::optional<int> lines) {
    auto label = ui::make<ui::Label>();
    label->setTextColor(color);
    if (alignment) label->setTextAlignment(*alignment);
    if (lines) label->setNumberOfLines(*lines);
    return label;
}

namespace {

// The longest beginning of the text (whole characters) that `fits` takes with "…" after it,
// with the "…"; the text itself when it fits whole.
std::string longestFittingBeginning(const std::string& text,
                                    const std::function<bool(const std::string&)>& fits) {
    if (fits(text)) return text;
    // The byte offsets where each character ends, in one pass over the text.
    std::vector<std::size_t> ends = foundation::utf16::graphemeBoundaries(text);
    ends.erase(ends.begin());
    auto cutAt = [&](std::size_t count) { return text.substr(0, count ? ends[count - 1] : 0) + "…"; };
    std::size_t fit = 0, fails = ends.size();
    while (fails - fit > 1) {
        const std::size_t middle = (fit + fails) / 2;
        (fits(cutAt(middle)) ? fit : fails) = middle;
    }
    return cutAt(fit);
}

}  // namespace

void showFittedTitle(ui::Label& label, const std::string& title, int lines,
                     const std::optional<ui::TextAttachment>& picture) {
    label.setNumberOfLines(lines);
    auto show = [&](const std::string& text) {
        if (!picture) {
            label.setText(text);
            return;
        }
        ui::AttributedString shown = ui::AttributedString::withAttachment(*picture);
        shown.append(ui::AttributedString(text));
        label.setAttributedText(shown);
    };
    show(longestFittingBeginning(title, [&](const std::string& text) {
        show(text);
        return !label.isTruncated();
    }));
}

void showFittedText(ui::Label& label, const std::string& text,
                    const std::function<ui::AttributedString(const std::string&)>& style) {
    const ui::Size room = label.bounds().size;
    label.setAttributedText(style(longestFittingBeginning(text, [&](const std::string& shown) {
        return ui::TextMeasurer::current().attributedSize(style(shown), room.width, label.font()).height <=
               room.height + 1e-6;
    })));
}

}  // namespace mall
