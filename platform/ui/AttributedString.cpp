#include "platform/ui/AttributedString.h"

#include <algorithm>

#include "platform/foundation/Utf16.h"

namespace ui {

void TextAttributes::merge(const TextAttributes& o) {
    if (o.font) font = o.font;
    if (o.foregroundColor) foregroundColor = o.foregroundColor;
    if (o.backgroundColor) backgroundColor = o.backgroundColor;
    if (o.shadow) shadow = o.shadow;
    if (o.kern) kern = o.kern;
    if (o.foregroundPatternImage) foregroundPatternImage = o.foregroundPatternImage;
    if (o.strokeWidth) strokeWidth = o.strokeWidth;
    if (o.strokeColor) strokeColor = o.strokeColor;
    if (o.paragraphStyle) paragraphStyle = o.paragraphStyle;
    if (o.link) link = o.link;
    if (o.attachment) attachment = o.attachment;
    if (o.baselineOffset) baselineOffset = o.baselineOffset;
    underline = underline || o.underline;
    strikethrough = strikethrough || o.strikethrough;
}

AttributedString::AttributedString(std::string text, const TextAttributes& attributes)
    : text_(std::move(text)), length_(foundation::utf16::length(text_)) {
    if (length_ > 0 && !(attributes == TextAttributes{})) runs_.push_back({0, length_, attributes});
}

void AttributedString::addAttributes(std::size_t location, std::size_t length, const TextAttributes& attributes) {
    if (location >= length_) return;
    length = std::min(length, length_ - location);
    if (length == 0) return;
    runs_.push_back({location, length, attributes});
}

void AttributedString::append(const AttributedString& other) {
    std::size_t offset = length_;
    text_ += other.text_;
    length_ += other.length_;
    for (auto r : other.runs_) {
        r.location += offset;
        runs_.push_back(r);
    }
}

TextAttributes AttributedString::attributesAt(std::size_t index) const {
    TextAttributes a;
    for (auto& r : runs_)
        if (index >= r.location && index < r.location + r.length) a.merge(r.attributes);
    return a;
}

}  // namespace ui
