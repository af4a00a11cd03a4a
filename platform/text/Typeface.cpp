#include "platform/text/Typeface.h"

namespace text::detail {

Typeface::Typeface(std::vector<std::shared_ptr<const FontFace>> chain, FontWeight weight, bool italic,
                   std::shared_ptr<FallbackSource> fallback)
    : chain_(std::move(chain)), weight_(weight), italic_(italic), fallback_(std::move(fallback)) {}

std::shared_ptr<const FontFace> Typeface::faceFor(char32_t codepoint) const {
    // A control character is no glyph of any face: it shows as the primary's missing-glyph
    // box, however a fallback face's table maps it.
    if (codepoint < 0x20 || (codepoint >= 0x7F && codepoint <= 0x9F)) return chain_.front();
    for (const auto& face : chain_) {
        if (face->glyphFor(codepoint) != 0) return face;
    }
    if (fallback_) {
        if (auto face = fallback_->faceFor(codepoint)) return face;
    }
    return chain_.front();
}

char32_t decodeUtf8(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (int i = 1; i < length; ++i) {
        const size_t at = pos + static_cast<size_t>(i);
        const unsigned char c = at < text.size() ? byte(at) : 0;
        const bool valid = i == 1 ? (c >= low && c <= high) : (c & 0xC0) == 0x80;
        if (!valid) {
            // A truncated or broken sequence reads as one replacement character.
            pos = at;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    pos += static_cast<size_t>(length);
    return cp;
}

}  // namespace text::detail
