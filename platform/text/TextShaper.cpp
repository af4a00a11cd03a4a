#include "platform/text/TextShaper.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>

#include "platform/text/Typeface.h"

namespace text {

namespace {

// Characters that belong to the character before them and so take its face: marks, joiners,
// variation selectors, emoji modifiers and tags.
bool attachesToPrevious(char32_t cp) {
    if (cp == 0x200C || cp == 0x200D) return true;
    if ((cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF)) return true;
    if ((cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F)) return true;
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
        default: return false;
    }
}

// One shaping buffer per thread, reused.
struct BufferHolder {
    hb_buffer_t* buffer = hb_buffer_create();
    ~BufferHolder() { hb_buffer_destroy(buffer); }
};

hb_buffer_t* threadBuffer() {
    thread_local BufferHolder holder;
    hb_buffer_reset(holder.buffer);
    return holder.buffer;
}

// Whether any character is strongly right to left (Hebrew, Arabic and the like, or a
// right-to-left mark, embedding, override or isolate): only then does the line need the
// bidirectional algorithm. Every such character lies at U+0590 or above.
bool hasRightToLeft(const std::vector<uint32_t>& codepoints) {
    for (const uint32_t cp : codepoints) {
        if (cp < 0x590) continue;
        switch (u_charDirection(static_cast<UChar32>(cp))) {
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC:
            case U_RIGHT_TO_LEFT_EMBEDDING:
            case U_RIGHT_TO_LEFT_OVERRIDE:
            case U_RIGHT_TO_LEFT_ISOLATE: return true;
            default: break;
        }
    }
    return false;
}

// A stretch of characters [begin, end) (indices into the code points) of one direction.
struct DirectionalRun {
    size_t begin, end;
    bool rightToLeft;
};

// The line's directional runs in visual order, left to right, as the Unicode bidirectional
// algorithm orders them in a left-to-right paragraph (a canvas's and a label's direction).
std::vector<DirectionalRun> visualRuns(const std::vector<uint32_t>& codepoints) {
    std::vector<UChar> utf16;
    std::vector<size_t> characterOf;  // the code point index of each UTF-16 unit
    utf16.reserve(codepoints.size());
    characterOf.reserve(codepoints.size());
    for (size_t i = 0; i < codepoints.size(); ++i) {
        const uint32_t cp = codepoints[i];
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            utf16.push_back(static_cast<UChar>(0xD7C0 + (cp >> 10)));
            utf16.push_back(static_cast<UChar>(0xDC00 | (cp & 0x3FF)));
            characterOf.push_back(i);
        } else {
            utf16.push_back(static_cast<UChar>(cp <= 0xFFFF ? cp : 0xFFFD));
        }
        characterOf.push_back(i);
    }
    std::vector<DirectionalRun> runs;
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(utf16.size());
    UBiDi* bidi = ubidi_openSized(length, 0, &status);
    if (U_SUCCESS(status)) ubidi_setPara(bidi, utf16.data(), length, 0, nullptr, &status);
    const int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
    for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
        int32_t start = 0, units = 0;
        const UBiDiDirection direction = ubidi_getVisualRun(bidi, i, &start, &units);
        if (units <= 0 || start < 0 || start + units > length) continue;
        runs.push_back({characterOf[static_cast<size_t>(start)],
                        characterOf[static_cast<size_t>(start + units - 1)] + 1, direction == UBIDI_RTL});
    }
    if (bidi) ubidi_close(bidi);
    // Without the algorithm's answer the line stays in its logical order.
    if (U_FAILURE(status) || runs.empty()) runs.assign(1, {0, codepoints.size(), false});
    return runs;
}

}  // namespace

float ShapedRun::widthOfRange(size_t begin, size_t end) const {
    float width = 0;
    for (const ShapedGlyph& glyph : glyphs) {
        if (glyph.cluster >= begin && glyph.cluster < end) width += glyph.advance;
    }
    return width;
}

ShapedRun shapeText(const Font& font, std::string_view utf8) {
    ShapedRun run;
    run.font = font;
    if (!font.isValid()) return run;
    const detail::Typeface& typeface = *font.typeface();
    const float size = font.size();
    const FontMetrics primary = font.metrics();
    run.ascent = primary.ascent;
    run.descent = primary.descent;
    run.leading = primary.leading;
    if (utf8.empty() || size <= 0) return run;

    // Decode once (strictly: HarfBuzz's own decoding of malformed UTF-8 differs), then split
    // the text into runs of one face each. Segments count characters.
    std::vector<uint32_t> codepoints;
    std::vector<uint32_t> offsets;  // byte offset of each character, and the text's end
    codepoints.reserve(utf8.size());
    offsets.reserve(utf8.size() + 1);
    for (size_t pos = 0; pos < utf8.size();) {
        offsets.push_back(static_cast<uint32_t>(pos));
        codepoints.push_back(detail::shownCharacter(detail::decodeUtf8(utf8, pos)));
    }
    offsets.push_back(static_cast<uint32_t>(utf8.size()));

    struct Segment {
        size_t begin, end;
        std::shared_ptr<const detail::FontFace> face;
        hb_direction_t direction;  // invalid: guessed from the script
    };
    // Runs of one face each, within runs of one direction placed in visual order: the faces
    // of a right-to-left run go right to left.
    std::vector<Segment> segments;
    auto addSegments = [&](size_t begin, size_t end, hb_direction_t direction) {
        const size_t first = segments.size();
        for (size_t i = begin; i < end; ++i) {
            const char32_t cp = codepoints[i];
            if (segments.size() > first && attachesToPrevious(cp)) {
                segments.back().end = i + 1;
                continue;
            }
            std::shared_ptr<const detail::FontFace> face = typeface.faceFor(cp);
            if (segments.size() > first && segments.back().face == face) {
                segments.back().end = i + 1;
            } else {
                segments.push_back({i, i + 1, std::move(face), direction});
            }
        }
        if (direction == HB_DIRECTION_RTL)
            std::reverse(segments.begin() + static_cast<std::ptrdiff_t>(first), segments.end());
    };
    if (hasRightToLeft(codepoints)) {
        for (const DirectionalRun& r : visualRuns(codepoints))
            addSegments(r.begin, r.end, r.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    } else {
        addSegments(0, codepoints.size(), HB_DIRECTION_INVALID);
    }

    // Mostly a glyph per character: one allocation instead of a growing copy.
    run.glyphs.reserve(codepoints.size());
    float pen = 0;
    for (const Segment& segment : segments) {
        const detail::FontFace& face = *segment.face;
        auto used = std::find_if(run.faces.begin(), run.faces.end(),
                                 [&](const ShapedFace& f) { return f.face == segment.face; });
        if (used == run.faces.end()) {
            const bool heavy = typeface.wantsHeavy();
            run.faces.push_back({segment.face, (typeface.wantsBold() && !face.isBold()) || heavy,
                                 typeface.wantsItalic() && !face.isItalic(), heavy && !face.isBold()});
            used = run.faces.end() - 1;
            run.ascent = std::max(run.ascent, face.ascent() * size);
            run.descent = std::max(run.descent, face.descent() * size);
            run.leading = std::max(run.leading, face.leading() * size);
        }
        const auto faceIndex = static_cast<uint16_t>(used - run.faces.begin());
        const float boldExtra =
            used->syntheticBold ? detail::FontFace::kBoldStrength * size * (used->syntheticHeavy ? 2 : 1) : 0;

        hb_buffer_t* buffer = threadBuffer();
        hb_buffer_add_utf32(buffer, codepoints.data(), static_cast<int>(codepoints.size()),
                            static_cast<unsigned>(segment.begin), static_cast<int>(segment.end - segment.begin));
        if (segment.direction != HB_DIRECTION_INVALID) hb_buffer_set_direction(buffer, segment.direction);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(face.hbFont(), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
        const float scale = size / static_cast<float>(face.unitsPerEm());
        for (unsigned i = 0; i < count; ++i) {
            ShapedGlyph glyph;
            glyph.glyph = infos[i].codepoint;
            glyph.cluster = offsets[std::min<size_t>(infos[i].cluster, codepoints.size())];
            glyph.face = faceIndex;
            glyph.x = pen + static_cast<float>(positions[i].x_offset) * scale;
            glyph.y = static_cast<float>(positions[i].y_offset) * scale;
            glyph.advance = static_cast<float>(positions[i].x_advance) * scale;
            if (glyph.advance > 0) glyph.advance += boldExtra;
            pen += glyph.advance;
            run.glyphs.push_back(glyph);
        }
    }
    run.width = pen;
    return run;
}

float textAdvance(const Font& font, std::string_view utf8) { return shapeText(font, utf8).width; }

}  // namespace text
