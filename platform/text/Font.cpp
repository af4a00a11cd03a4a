/*
 * Scales the primary face's metrics, which are fractions of an em, to the font's size, and passes
 * name and style queries on to the typeface; a Font without a typeface answers zeros, empty names,
 * Regular and false.
 */
#include "platform/text/Font.h"

#include <cmath>

#include "platform/text/Typeface.h"

namespace text {

// NaN, infinities, zero and negative sizes all become 0.
Font::Font(std::shared_ptr<const detail::Typeface> typeface, float size)
    : typeface_(std::move(typeface)), size_(std::isfinite(size) && size > 0 ? size : 0) {}

FontMetrics Font::metrics() const {
    FontMetrics m;
    if (!typeface_) return m;
    const detail::FontFace& face = typeface_->primary();
    m.ascent = face.ascent() * size_;
    m.descent = face.descent() * size_;
    m.leading = face.leading() * size_;
    m.lineHeight = m.ascent + m.descent + m.leading;
    m.emAscent = face.emAscent() * size_;
    // emDescent is the rest of the em, so the two sum to the size: at size 20 with a face emAscent
    // of 0.8, emAscent is 16 and emDescent 4.
    m.emDescent = size_ - m.emAscent;
    return m;
}

std::string Font::familyName() const { return typeface_ ? typeface_->primary().familyName() : std::string(); }

std::string Font::postScriptName() const {
    return typeface_ ? typeface_->primary().postScriptName() : std::string();
}

bool Font::isBold() const { return typeface_ && typeface_->wantsBold(); }
bool Font::isItalic() const { return typeface_ && typeface_->wantsItalic(); }
FontWeight Font::weight() const { return typeface_ ? typeface_->weight() : FontWeight::Regular; }
bool Font::hasNativeBold() const { return typeface_ && typeface_->primary().isBold(); }
bool Font::hasNativeItalic() const { return typeface_ && typeface_->primary().isItalic(); }

}  // namespace text
