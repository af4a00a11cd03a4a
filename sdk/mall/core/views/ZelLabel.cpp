#include "sdk/mall/core/views/ZelLabel.h"

#include <algorithm>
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
    show(title);
    if (!label.isTruncated()) return;
    // The longest beginning of the title (whole characters) that fits with "…" after it.
    std::vector<std::size_t> ends;
    const std::size_t length = foundation::utf16::length(title);
    for (std::size_t at = 0; at < length;) {
        const auto range = foundation::utf16::rangeOfComposedCharacterSequenceAtIndex(title, at);
        at = range.location + std::max<std::size_t>(range.length, 1);
        ends.push_back(at);
    }
    std::size_t fits = 0, fails = ends.size();
    while (fails - fits > 1) {
        const std::size_t middle = (fits + fails) / 2;
        show(foundation::utf16::substringTo(title, ends[middle - 1]) + "…");
        (label.isTruncated() ? fails : fits) = middle;
    }
    show((fits ? foundation::utf16::substringTo(title, ends[fits - 1]) : std::string()) + "…");
}

}  // namespace mall
