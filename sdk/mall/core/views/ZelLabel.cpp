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

namespace {

// The count in the largest unit it reaches, cut to `decimals` (0 or 1) places; its digits
// when it reaches none.
std::string countInUnits(long long count, int decimals) {
    static const struct {
        unsigned long long size;
        const char* name;
    } kUnits[] = {{10000000000000000ULL, "亿亿"}, {1000000000000ULL, "万亿"}, {100000000ULL, "亿"}, {10000ULL, "万"}};
    // The magnitude as unsigned, so the most negative count has one too.
    const unsigned long long magnitude = count < 0 ? 0ULL - static_cast<unsigned long long>(count)
                                                   : static_cast<unsigned long long>(count);
    const std::string sign = count < 0 ? "-" : "";
    for (const auto& unit : kUnits) {
        if (magnitude < unit.size) continue;
        std::string text = sign + std::to_string(magnitude / unit.size);
        const unsigned long long tenth = magnitude % unit.size / (unit.size / 10);
        if (decimals > 0 && tenth > 0) text += "." + std::to_string(tenth);
        return text + unit.name;
    }
    return std::to_string(count);
}

}  // namespace

FittedCount fitCount(long long count, double size, const std::function<bool(const std::string&, double)>& fits) {
    const double least = std::min(size, kZelReadableTextSize);
    std::string text;
    for (const std::string& form : {std::to_string(count), countInUnits(count, 1), countInUnits(count, 0)}) {
        if (form == text) continue;
        text = form;
        // Down by half points: a few measures, and sizes a player tells apart.
        for (double at = size; at >= least - 1e-9; at -= 0.5)
            if (fits(text, at)) return {text, at};
        if (least < size && fits(text, least)) return {text, least};
    }
    return {text, least};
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
