/*
 * Splits UTF-8 text into lines. layoutStyledText maps each byte to a font with styleRuns and cuts
 * the text at hard breaks. It builds a Paragraph for each stretch, lets wrapParagraph append that
 * stretch's lines, and then stacks all lines top to bottom. A Paragraph shapes its style pieces
 * once and keeps prefix sums of advances per byte, a white-space flag per byte and a UTF-16 copy
 * for ICU, so wrapping gets widths in constant time and break offsets as bytes. shapeLine reshapes
 * one laid-out line for drawing from the same text and spans.
 */
#include "platform/text/TextLayout.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>

#include "platform/text/Typeface.h"

namespace text {

namespace {

// Line and character break iterators, opened once per thread.
struct Breakers {
    // Null when ICU fails to open it; Paragraph::boundaries then reports only the paragraph's end,
    // so no break falls inside it.
    UBreakIterator* line = nullptr;
    UBreakIterator* character = nullptr;
    Breakers() {
        UErrorCode status = U_ZERO_ERROR;
        line = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
        if (U_FAILURE(status)) line = nullptr;
        status = U_ZERO_ERROR;
        character = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) character = nullptr;
    }
    ~Breakers() {
        if (line) ubrk_close(line);
        if (character) ubrk_close(character);
    }
};

Breakers& breakers() {
    // An ICU break iterator holds the text last set on it, so each thread gets its own pair,
    // closed when that thread ends.
    thread_local Breakers instance;
    return instance;
}

// A stretch of the text drawn in one font.
struct StyleRun {
    size_t begin, end;
    // Points at the caller's default font or at a span's font, so those fonts must outlive the
    // runs and any Paragraph built from them.
    const Font* font;
};

std::vector<StyleRun> styleRuns(std::string_view text, const std::vector<TextSpan>& spans, const Font& defaultFont) {
    // Without spans the whole text is one run, even when the text is empty.
    if (spans.empty()) return {{0, text.size(), &defaultFont}};
    std::vector<const Font*> byByte(text.size(), &defaultFont);
    for (const TextSpan& span : spans) {
        if (span.start >= text.size() || !span.font.isValid()) continue;
        // Compared as length > size - start so that a huge length cannot overflow start + length;
        // a span running past the text is cut at the text's end.
        const size_t end = span.length > text.size() - span.start ? text.size() : span.start + span.length;
        // Later spans overwrite earlier ones byte by byte, which is how the later span wins where
        // spans overlap.
        std::fill(byByte.begin() + static_cast<ptrdiff_t>(span.start), byByte.begin() + static_cast<ptrdiff_t>(end),
                  &span.font);
    }
    // A character is drawn in the font of its first byte.
    for (size_t i = 1; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they copy the font of the byte
        // before them; a span starting mid-character therefore does not change that character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) byByte[i] = byByte[i - 1];
    }
    std::vector<StyleRun> runs;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!runs.empty() && runs.back().font == byByte[i]) {
            runs.back().end = i + 1;
        } else {
            runs.push_back({i, i + 1, byByte[i]});
        }
    }
    // Empty text with spans still gets one empty run in the default font, so fontAt and Paragraph
    // always have a run to read.
    if (runs.empty()) runs.push_back({0, 0, &defaultFont});
    return runs;
}

// The font of the character at pos (of the last character at the end of the text).
const Font& fontAt(const std::vector<StyleRun>& styles, size_t pos) {
    for (const StyleRun& style : styles) {
        if (pos >= style.begin && pos < style.end) return *style.font;
    }
    // Reached for a pos at the text's end, such as an empty last paragraph, which then takes the
    // last run's font.
    return *styles.back().font;
}

// One paragraph (text between hard breaks) prepared for wrapping: its shaped pieces, the
// advance before each byte, which bytes are white space, and its UTF-16 form for ICU.
// Offsets are those of the whole text.
class Paragraph {
public:
    Paragraph(std::string_view text, size_t begin, size_t end, const std::vector<StyleRun>& styles)
        : text_(text), begin_(begin), end_(end), emptyFont_(fontAt(styles, begin)) {
        for (const StyleRun& style : styles) {
            const size_t a = std::max(style.begin, begin), b = std::min(style.end, end);
            // Each style run is shaped over its part of this paragraph only, so its glyph clusters
            // count from piece.begin.
            if (a < b) pieces_.push_back({a, b, shapeText(*style.font, text.substr(a, b - a))});
        }
        std::vector<float> perByte(end - begin + 1, 0.0f);
        faceAt_.assign(end - begin, kNoFace);
        for (const Piece& piece : pieces_) {
            for (const ShapedGlyph& glyph : piece.run.glyphs) {
                const size_t at = piece.begin + glyph.cluster;
                if (at >= end) continue;
                // A glyph's advance is charged to the byte where its cluster starts; bytes inside
                // a cluster, or with no glyph, get 0.
                perByte[at - begin] += glyph.advance;
                faceAt_[at - begin] = glyph.face;
            }
        }
        before_.assign(end - begin + 1, 0.0f);
        // Prefix sums: advances of 5 and 7 for bytes b and b + 1 give before_ {0, 5, 12}, so
        // width(b + 1, b + 2) is 12 - 5 = 7 with no loop.
        for (size_t i = begin; i < end; ++i) before_[i - begin + 1] = before_[i - begin] + perByte[i - begin];
        space_.assign(end - begin, false);
        const std::string_view paragraph = text.substr(begin, end - begin);
        for (size_t pos = 0; pos < paragraph.size();) {
            const size_t start = pos;
            const char32_t cp = detail::shownCharacter(detail::decodeUtf8(paragraph, pos));
            // No-break space and narrow no-break space are left unflagged, so they neither hang
            // nor get trimmed at a wrap.
            const bool space = u_isWhitespace(static_cast<UChar32>(cp)) && cp != 0xA0 && cp != 0x202F;
            for (size_t i = start; i < pos; ++i) space_[i] = space;
            if (cp < 0x10000) {
                utf16_.push_back(static_cast<UChar>(cp));
                unitToByte_.push_back(begin + start);
            } else {
                // 0xD7C0 + (cp >> 10) equals 0xD800 + ((cp - 0x10000) >> 10); for U+1F600 this
                // gives the units 0xD83D and 0xDE00, and both map to the character's first byte.
                utf16_.push_back(static_cast<UChar>(0xD7C0 + (cp >> 10)));
                utf16_.push_back(static_cast<UChar>(0xDC00 | (cp & 0x3FF)));
                unitToByte_.push_back(begin + start);
                unitToByte_.push_back(begin + start);
            }
        }
        // The extra entry maps the offset one past the last unit, which ICU reports as the final
        // boundary, to end_.
        unitToByte_.push_back(end);
    }

    size_t begin() const { return begin_; }
    size_t end() const { return end_; }
    float width(size_t from, size_t to) const { return before_[to - begin_] - before_[from - begin_]; }
    // The end of [from, to) without its trailing white space.
    size_t trimmedEnd(size_t from, size_t to) const {
        while (to > from && space_[to - 1 - begin_]) --to;
        return to;
    }

    // Offsets after the paragraph's start where the iterator allows a break, up to its end.
    std::vector<size_t> boundaries(UBreakIterator* iterator) const {
        std::vector<size_t> result;
        UErrorCode status = U_ZERO_ERROR;
        if (!iterator) return {end_};
        ubrk_setText(iterator, utf16_.data(), static_cast<int32_t>(utf16_.size()), &status);
        if (U_FAILURE(status)) return {end_};
        // Starting after offset 0 means the paragraph's start is never reported as a break; each
        // UTF-16 offset is mapped back to a byte offset in the whole text.
        for (int32_t unit = ubrk_following(iterator, 0); unit != UBRK_DONE; unit = ubrk_next(iterator)) {
            result.push_back(unitToByte_[static_cast<size_t>(unit)]);
        }
        // The list always ends at end_, which wrapParagraph relies on to reach the paragraph's
        // end.
        if (result.empty() || result.back() != end_) result.push_back(end_);
        return result;
    }

    // The metrics of a line: those of the fonts and faces its glyphs use; an empty line
    // takes the font at its place.
    void setLineMetrics(TextLine& line, size_t from, size_t to) const {
        const auto include = [&](float ascent, float descent, float leading) {
            line.ascent = std::max(line.ascent, ascent);
            line.descent = std::max(line.descent, descent);
            line.leading = std::max(line.leading, leading);
        };
        // An empty line has no glyphs, so it takes the metrics of the font at the paragraph's
        // start.
        if (from == to) {
            const FontMetrics m = emptyFont_.metrics();
            include(m.ascent, m.descent, m.leading);
            return;
        }
        // The line's metrics are the maximum over each overlapping piece's font metrics and over
        // the metrics of every face its glyphs in [from, to) use, each scaled by the piece's font
        // size.
        for (const Piece& piece : pieces_) {
            if (piece.end <= from || piece.begin >= to) continue;
            const FontMetrics m = piece.run.font.metrics();
            include(m.ascent, m.descent, m.leading);
            const float size = piece.run.font.size();
            std::vector<bool> seen(piece.run.faces.size(), false);
            // Only the line's own bytes: a long paragraph has many lines.
            for (size_t at = std::max(piece.begin, from); at < std::min(piece.end, to); ++at) {
                const std::uint16_t index = faceAt_[at - begin_];
                // Skips indexes beyond the piece's faces and faces already counted, so each face's
                // metrics are read once per piece.
                if (index >= seen.size() || seen[index]) continue;
                seen[index] = true;
                const detail::FontFace& face = *piece.run.faces[index].face;
                include(face.ascent() * size, face.descent() * size, face.leading() * size);
            }
        }
    }

private:
    struct Piece {
        size_t begin, end;
        ShapedRun run;
    };
    std::string_view text_;
    size_t begin_, end_;
    const Font& emptyFont_;
    std::vector<Piece> pieces_;
    // The face (an index into its piece's faces) of the glyphs at each byte; kNoFace where
    // no glyph starts. The glyphs of one character come from one face.
    static constexpr std::uint16_t kNoFace = 0xFFFF;
    std::vector<std::uint16_t> faceAt_;
    std::vector<float> before_;
    std::vector<bool> space_;
    std::vector<UChar> utf16_;
    std::vector<size_t> unitToByte_;
};

// Breaks one paragraph into lines.
void wrapParagraph(const Paragraph& paragraph, float maxWidth, LineBreakMode mode, std::vector<TextLine>& out) {
    // A soft line (ended by a wrap) is measured without its trailing white space, which hangs past
    // the width; its length still includes that space, so the next line starts after it.
    const auto emit = [&](size_t from, size_t to, bool soft) {
        TextLine line;
        line.start = from;
        line.length = to - from;
        line.width = paragraph.width(from, soft ? paragraph.trimmedEnd(from, to) : to);
        paragraph.setLineMetrics(line, from, to);
        out.push_back(line);
    };
    const size_t begin = paragraph.begin(), end = paragraph.end();
    // The small tolerance keeps a line whose summed advances land a rounding error above maxWidth
    // from wrapping.
    const float limit = maxWidth + 1e-3f;
    // An infinite width makes every paragraph fit on one line; an empty paragraph also fits and
    // becomes one empty line.
    if (mode == LineBreakMode::NoWrap || paragraph.width(begin, end) <= limit) {
        emit(begin, end, false);
        return;
    }
    std::vector<size_t> characters;  // made when needed
    const std::vector<size_t> breaks = mode == LineBreakMode::CharWrap ? paragraph.boundaries(breakers().character)
                                                                       : paragraph.boundaries(breakers().line);
    size_t lineStart = begin;
    size_t lastFit = begin;  // the last break on this line that fits; lineStart when none
    for (size_t i = 0; i < breaks.size();) {
        const size_t p = breaks[i];
        // Breaks at or before the line's start, which a forced cut can leave behind, are skipped.
        if (p <= lineStart) {
            ++i;
            continue;
        }
        // A break fits when the text up to it, minus trailing white space, is within the limit;
        // the line then grows to that break.
        if (paragraph.width(lineStart, paragraph.trimmedEnd(lineStart, p)) <= limit) {
            lastFit = p;
            ++i;
            continue;
        }
        // When p does not fit, the line ends at the last break that did, and i is not advanced, so
        // p is tried again against the new line.
        if (lastFit > lineStart) {
            emit(lineStart, lastFit, true);
            lineStart = lastFit;
            continue;
        }
        // A word wider than the line: as many whole characters as fit, at least one.
        if (characters.empty()) characters = paragraph.boundaries(breakers().character);
        // The first character boundary after lineStart is always taken, even if it alone
        // overflows, so each pass moves forward; more characters are then added while they fit, up
        // to p.
        size_t cut = 0;
        for (size_t c : characters) {
            if (c <= lineStart) continue;
            if (c > p) break;
            if (cut != 0 && paragraph.width(lineStart, paragraph.trimmedEnd(lineStart, c)) > limit) break;
            cut = c;
        }
        // With no character boundary in (lineStart, p], the whole stretch up to p becomes one
        // line.
        if (cut == 0) cut = p;
        emit(lineStart, cut, true);
        lineStart = lastFit = cut;
        // When the cut stops short of p, p stays current and the rest of the word is measured from
        // the cut.
        if (cut == p) ++i;
    }
    // The last stretch ends at a hard end, so its width keeps its trailing white space.
    if (lineStart < end) emit(lineStart, end, false);
}

// The length of the hard break at pos, or 0.
size_t hardBreakAt(std::string_view text, size_t pos) {
    const char c = text[pos];
    if (c == '\n') return 1;
    // CR LF counts as one break of two bytes; a lone CR is a break of one byte.
    if (c == '\r') return pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    // E2 80 A8 and E2 80 A9 are the UTF-8 forms of U+2028 and U+2029; the check pos + 2 < size
    // makes sure both continuation bytes exist.
    if (static_cast<unsigned char>(c) == 0xE2 && pos + 2 < text.size() &&
        static_cast<unsigned char>(text[pos + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[pos + 2]) == 0xA8 || static_cast<unsigned char>(text[pos + 2]) == 0xA9))
        return 3;
    return 0;
}

}  // namespace

TextBlock layoutStyledText(std::string_view utf8, const std::vector<TextSpan>& spans, const Font& defaultFont,
                           float maxWidth, LineBreakMode mode) {
    TextBlock block;
    // With an invalid default font and no spans the block has no lines, unlike an empty text,
    // which gets one empty line.
    if (!defaultFont.isValid() && spans.empty()) return block;
    const std::vector<StyleRun> styles = styleRuns(utf8, spans, defaultFont);
    // Non-finite or non-positive widths become infinity, which turns wrapping off.
    const float width = std::isfinite(maxWidth) && maxWidth > 0 ? maxWidth : std::numeric_limits<float>::infinity();
    size_t paragraphStart = 0;
    for (size_t pos = 0;;) {
        const size_t breakLength = pos < utf8.size() ? hardBreakAt(utf8, pos) : 0;
        if (pos < utf8.size() && breakLength == 0) {
            ++pos;
            continue;
        }
        // Reached at each hard break and once at the text's end, so a text ending in a break gets
        // a final empty line: "a" followed by LF gives two lines.
        wrapParagraph(Paragraph(utf8, paragraphStart, pos, styles), width, mode, block.lines);
        if (pos >= utf8.size()) break;
        // The break's bytes belong to no line; the next paragraph starts after them.
        pos += breakLength;
        paragraphStart = pos;
    }
    float top = 0;
    for (TextLine& line : block.lines) {
        line.top = top;
        // Each line's top is the sum of the heights of the lines before it, and its baseline lies
        // its own ascent below that top.
        line.baseline = top + line.ascent;
        top += line.height();
        block.width = std::max(block.width, line.width);
    }
    block.height = top;
    return block;
}

TextBlock layoutText(const Font& font, std::string_view utf8, float maxWidth, LineBreakMode mode) {
    return layoutStyledText(utf8, {}, font, maxWidth, mode);
}

TextSize measureText(const Font& font, std::string_view utf8, float maxWidth, LineBreakMode mode) {
    const TextBlock block = layoutText(font, utf8, maxWidth, mode);
    return TextSize{block.width, block.height};
}

TextSize measureStyledText(std::string_view utf8, const std::vector<TextSpan>& spans, const Font& defaultFont,
                           float maxWidth, LineBreakMode mode) {
    const TextBlock block = layoutStyledText(utf8, spans, defaultFont, maxWidth, mode);
    return TextSize{block.width, block.height};
}

std::vector<LineRun> shapeLine(std::string_view utf8, const std::vector<TextSpan>& spans, const Font& defaultFont,
                               const TextLine& line) {
    std::vector<LineRun> runs;
    if (line.start >= utf8.size()) return runs;
    // Clamps the line's range to the text without forming start + length, which a huge length
    // could overflow.
    const size_t end = std::min(utf8.size(), line.start + std::min(line.length, utf8.size() - line.start));
    float x = 0;
    // Style runs are rebuilt from the spans and cut to the line; each piece is shaped on its own
    // and placed at the sum of the widths before it.
    for (const StyleRun& style : styleRuns(utf8, spans, defaultFont)) {
        const size_t a = std::max(style.begin, line.start), b = std::min(style.end, end);
        if (a >= b) continue;
        // Glyph clusters count from the shaped substring, so adding start a turns them into
        // offsets in the whole text.
        LineRun run{shapeText(*style.font, utf8.substr(a, b - a)), x, a};
        x += run.run.width;
        runs.push_back(std::move(run));
    }
    return runs;
}

}  // namespace text
