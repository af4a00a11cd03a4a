#include "platform/text/TextLayout.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <cmath>
#include <limits>

#include "platform/text/TextShaper.h"
#include "platform/text/Typeface.h"

namespace text {

namespace {

// Line and character break iterators, opened once per thread.
struct Breakers {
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
    thread_local Breakers instance;
    return instance;
}

// One paragraph (text between hard breaks) prepared for wrapping: its shaped run, the
// advance before each byte, which bytes are white space, and its UTF-16 form for ICU.
class Paragraph {
public:
    Paragraph(const Font& font, std::string_view text) : text_(text), run_(shapeText(font, text)) {
        std::vector<float> perByte(text.size() + 1, 0.0f);
        for (const ShapedGlyph& glyph : run_.glyphs) {
            if (glyph.cluster < text.size()) perByte[glyph.cluster] += glyph.advance;
        }
        before_.assign(text.size() + 1, 0.0f);
        for (size_t i = 0; i < text.size(); ++i) before_[i + 1] = before_[i] + perByte[i];
        space_.assign(text.size(), false);
        byteToUnit_.assign(text.size() + 1, 0);
        for (size_t pos = 0; pos < text.size();) {
            const size_t begin = pos;
            const char32_t cp = detail::decodeUtf8(text, pos);
            const bool space = u_isWhitespace(static_cast<UChar32>(cp)) && cp != 0xA0 && cp != 0x202F;
            for (size_t i = begin; i < pos; ++i) space_[i] = space;
            byteToUnit_[begin] = static_cast<int32_t>(utf16_.size());
            if (cp < 0x10000) {
                utf16_.push_back(static_cast<UChar>(cp));
                unitToByte_.push_back(begin);
            } else {
                utf16_.push_back(static_cast<UChar>(0xD7C0 + (cp >> 10)));
                utf16_.push_back(static_cast<UChar>(0xDC00 | (cp & 0x3FF)));
                unitToByte_.push_back(begin);
                unitToByte_.push_back(begin);
            }
        }
        byteToUnit_[text.size()] = static_cast<int32_t>(utf16_.size());
        unitToByte_.push_back(text.size());
    }

    const ShapedRun& run() const { return run_; }
    size_t size() const { return text_.size(); }
    float width(size_t begin, size_t end) const { return before_[end] - before_[begin]; }
    // The end of [begin, end) without its trailing white space.
    size_t trimmedEnd(size_t begin, size_t end) const {
        while (end > begin && space_[end - 1]) --end;
        return end;
    }

    // Byte offsets after `begin` where the iterator allows a break, up to the end.
    std::vector<size_t> boundaries(UBreakIterator* iterator) const {
        std::vector<size_t> result;
        UErrorCode status = U_ZERO_ERROR;
        if (!iterator) return {text_.size()};
        ubrk_setText(iterator, utf16_.data(), static_cast<int32_t>(utf16_.size()), &status);
        if (U_FAILURE(status)) return {text_.size()};
        for (int32_t unit = ubrk_following(iterator, 0); unit != UBRK_DONE; unit = ubrk_next(iterator)) {
            result.push_back(unitToByte_[static_cast<size_t>(unit)]);
        }
        if (result.empty() || result.back() != text_.size()) result.push_back(text_.size());
        return result;
    }

private:
    std::string_view text_;
    ShapedRun run_;
    std::vector<float> before_;
    std::vector<bool> space_;
    std::vector<UChar> utf16_;
    std::vector<size_t> unitToByte_;
    std::vector<int32_t> byteToUnit_;
};

// The metrics of a line: those of the faces its glyphs use, at least the primary's.
void setLineMetrics(TextLine& line, const ShapedRun& run, size_t begin, size_t end, float size) {
    const FontMetrics primary = run.font.metrics();
    line.ascent = primary.ascent;
    line.descent = primary.descent;
    line.leading = primary.leading;
    std::vector<bool> seen(run.faces.size(), false);
    for (const ShapedGlyph& glyph : run.glyphs) {
        if (glyph.cluster < begin || glyph.cluster >= end || seen[glyph.face]) continue;
        seen[glyph.face] = true;
        const detail::FontFace& face = *run.faces[glyph.face].face;
        line.ascent = std::max(line.ascent, face.ascent() * size);
        line.descent = std::max(line.descent, face.descent() * size);
        line.leading = std::max(line.leading, face.leading() * size);
    }
}

// Breaks one paragraph into lines (byte ranges with their widths, relative to it).
void wrapParagraph(const Paragraph& paragraph, float maxWidth, std::vector<TextLine>& out, size_t offset,
                   float size) {
    const auto emit = [&](size_t begin, size_t end, bool soft) {
        TextLine line;
        line.start = offset + begin;
        line.length = end - begin;
        line.width = paragraph.width(begin, soft ? paragraph.trimmedEnd(begin, end) : end);
        setLineMetrics(line, paragraph.run(), begin, end, size);
        out.push_back(line);
    };
    const float limit = maxWidth + 1e-3f;
    if (paragraph.run().width <= limit) {
        emit(0, paragraph.size(), false);
        return;
    }
    const std::vector<size_t> breaks = paragraph.boundaries(breakers().line);
    std::vector<size_t> characters;  // made when a word must be split
    size_t lineStart = 0;
    size_t lastFit = 0;  // 0: no break yet on this line
    for (size_t i = 0; i < breaks.size();) {
        const size_t p = breaks[i];
        if (p <= lineStart) {
            ++i;
            continue;
        }
        if (paragraph.width(lineStart, paragraph.trimmedEnd(lineStart, p)) <= limit) {
            lastFit = p;
            ++i;
            continue;
        }
        if (lastFit > lineStart) {
            emit(lineStart, lastFit, true);
            lineStart = lastFit;
            continue;
        }
        // A word wider than the line: as many whole characters as fit, at least one.
        if (characters.empty()) characters = paragraph.boundaries(breakers().character);
        size_t cut = 0;
        for (size_t c : characters) {
            if (c <= lineStart) continue;
            if (c > p) break;
            if (cut != 0 && paragraph.width(lineStart, paragraph.trimmedEnd(lineStart, c)) > limit) break;
            cut = c;
        }
        if (cut == 0 || cut >= p) cut = p;
        emit(lineStart, cut, true);
        lineStart = cut;
        lastFit = 0;
        if (cut == p) ++i;
    }
    if (lineStart < paragraph.size()) emit(lineStart, paragraph.size(), false);
}

// The length of the hard break at pos, or 0.
size_t hardBreakAt(std::string_view text, size_t pos) {
    const char c = text[pos];
    if (c == '\n') return 1;
    if (c == '\r') return pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    if (static_cast<unsigned char>(c) == 0xE2 && pos + 2 < text.size() &&
        static_cast<unsigned char>(text[pos + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[pos + 2]) == 0xA8 || static_cast<unsigned char>(text[pos + 2]) == 0xA9))
        return 3;
    return 0;
}

}  // namespace

TextBlock layoutText(const Font& font, std::string_view utf8, float maxWidth) {
    TextBlock block;
    if (!font.isValid()) return block;
    const bool wrap = std::isfinite(maxWidth) && maxWidth > 0;
    const float size = font.size();
    size_t paragraphStart = 0;
    for (size_t pos = 0;; ) {
        const size_t breakLength = pos < utf8.size() ? hardBreakAt(utf8, pos) : 0;
        if (pos < utf8.size() && breakLength == 0) {
            ++pos;
            continue;
        }
        const Paragraph paragraph(font, utf8.substr(paragraphStart, pos - paragraphStart));
        const size_t before = block.lines.size();
        wrapParagraph(paragraph, wrap ? maxWidth : std::numeric_limits<float>::infinity(), block.lines,
                      paragraphStart, size);
        if (block.lines.size() == before) {
            TextLine empty;
            empty.start = paragraphStart;
            setLineMetrics(empty, paragraph.run(), 0, 0, size);
            block.lines.push_back(empty);
        }
        if (pos >= utf8.size()) break;
        pos += breakLength;
        paragraphStart = pos;
    }
    float top = 0;
    for (TextLine& line : block.lines) {
        line.top = top;
        line.baseline = top + line.ascent;
        top += line.height();
        block.width = std::max(block.width, line.width);
    }
    block.height = top;
    return block;
}

TextSize measureText(const Font& font, std::string_view utf8, float maxWidth) {
    const TextBlock block = layoutText(font, utf8, maxWidth);
    return TextSize{block.width, block.height};
}

}  // namespace text
