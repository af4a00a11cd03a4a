/*
 * Lays out and draws the text of a TextNode: commands write raw 32-bit property words or a styled
 * flow, layoutText turns the flow into lines of measured runs, positionRuns places the visible
 * lines' runs by alignment, and drawTexture paints them with the decorations into a canvas texture
 * that is drawn as one quad. Flags tie the steps together: setProperty sets both needsLayout and
 * needsRedraw, layoutText does work only while needsLayout is set, and drawContent prepares and
 * repaints while needsRedraw is non-zero. All nodes share one measurer, by default the current
 * renderer's text canvas, whose font is set before each measure and each draw.
 */
#include "runtime/graphics/native/TextNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <locale>
#include <regex>

#include "platform/foundation/Utf16.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/native/GraphicsNode.h"
#include "runtime/graphics/native/RenderTarget.h"
#include "runtime/graphics/native/Renderer.h"
#include "runtime/graphics/webgl/WebGLObject.h"

namespace nimbo {

namespace {

// A line may end before a word boundary or a white space, unless a closing mark follows.
// Matched over the UTF-8 bytes in the classic locale: only ASCII letters, digits and the
// underscore are word characters, and the closing set holds every byte of its characters.
const std::regex& breakPattern() {
    // Built once, on first use, and shared by every later search.
    static const std::regex pattern = [] {
        std::regex re;
        // The locale goes in before the pattern: imbue on a std::regex leaves it matching nothing,
        // so imbuing after assign would lose the pattern.
        re.imbue(std::locale::classic());
        // Each byte of a multi-byte closing mark is in the set, so the position before such a
        // mark's first byte is refused as well. A position between two non-ASCII bytes can match
        // only through the white-space branch.
        re.assign("(?=\\b|\\s)(?![。，！、》…）)}”】\\.\\,\\!\\?\\]\\:])", std::regex::ECMAScript);
        return re;
    }();
    return pattern;
}

// ASCII white space: the space, plus tab, line feed, vertical tab, form feed and carriage return
// (9 to 13).
bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The bytes of the text's first user-perceived character (a base with its marks, an emoji
// sequence), at least 1 for a text that is not empty; looked for in its first 256 bytes.
std::size_t firstCharacterBytes(std::string_view text) {
    if (text.empty()) return 0;
    text = text.substr(0, 256);
    foundation::TextRange first = foundation::utf16::rangeOfComposedCharacterSequenceAtIndex(text, 0);
    std::size_t bytes = foundation::utf16::byteRange(text, first).length;
    // The clamp keeps layout moving: a character that is not found still takes 1 byte, and none
    // takes more than the 256 bytes looked at.
    return std::clamp<std::size_t>(bytes, 1, text.size());
}

// The length of the longest prefix of at most n bytes that ends between UTF-8 characters.
std::size_t characterPrefix(std::string_view text, std::size_t n) {
    if (n >= text.size()) return text.size();
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

// Where a line's measuring starts: this many bytes, doubled until a prefix is too wide.
constexpr std::size_t kFirstProbe = 64;

// The text canvas is shared, so font path and size are set again on every call before anything is
// measured.
class CanvasMeasurer : public TextMeasurer {
public:
    float measure(const std::string& text, const std::string& font, bool bold, bool italic, float size) override {
        CanvasRenderingContext2D* canvas = Renderer::current ? Renderer::current->getTextContext() : nullptr;
        if (!canvas) {
            Log::print(Log::Error, "sys_measureTextWidth: renderer is null");
            // With no renderer, every text measures 10 units wide.
            return 10;
        }
        canvas->nativeSetFontPath(font);
        canvas->nativeSetFontInfo(size, bold, italic);
        return canvas->nativeGetTextWidth(text);
    }
    int cut(const std::string& text, float width, const std::string& font, bool bold, bool italic,
            float size) override {
        CanvasRenderingContext2D* canvas = Renderer::current ? Renderer::current->getTextContext() : nullptr;
        if (!canvas) {
            Log::print(Log::Error, "sys_cutTextWithWidth: renderer is null");
            // With no renderer, one byte is said to fit, so the layout still goes on.
            return 1;
        }
        canvas->nativeSetFontPath(font);
        canvas->nativeSetFontInfo(size, bold, italic);
        int n = canvas->fitTextLength(text, width);
        // -1: the whole text fits.
        return n == -1 && canvas->nativeGetTextWidth(text) <= width ? static_cast<int>(text.size()) : n;
    }
};

CanvasMeasurer canvasMeasurer;
// One measurer serves every TextNode. setMeasurer swaps it; null puts the canvas measurer back.
TextMeasurer* measurer = &canvasMeasurer;

// The property words hold a float's bits; memcpy reads them back as a float, and bitsOf writes
// them.
float floatBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

}  // namespace

// Walks the text match by match, and offsets.back() always equals c. Example "ab cd": at 0 the
// boundary at c itself is skipped and the next one is found at 2, giving {0,2}. At 2 a space
// matches at c, so it advances 1, giving {0,2,3}. At 3 the boundary is skipped again and the
// end-of-text boundary after 'd' is found, giving {0,2,3,5}. The length is already the last
// offset, so nothing is appended.
std::vector<std::size_t> textBreakOpportunities(std::string_view text) {
    std::vector<std::size_t> offsets{0};
    const char* begin = text.data();
    const char* end = begin + text.size();
    std::size_t c = 0;
    while (c < text.size()) {
        // The byte before c takes part in the word boundary; a boundary at c itself does not
        // count, a white space at c does.
        auto search = [&](std::size_t from, std::cmatch& m) {
            // match_prev_avail lets \b look at the byte before `from`; without it a search
            // starting mid-text would see a text start there.
            auto flags = from > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
            return std::regex_search(begin + from, end, m, breakPattern(), flags);
        };
        std::cmatch m;
        if (!search(c, m)) break;
        std::size_t at = c + static_cast<std::size_t>(m.position(0));
        // A match at c that is not a space is the boundary just behind us; searching again from
        // c+1 keeps each step moving forward.
        if (at == c && !isAsciiSpace(text[c])) {
            if (c + 1 > text.size() || !search(c + 1, m)) break;
            at = c + 1 + static_cast<std::size_t>(m.position(0));
        }
        std::size_t advance = at == c ? 1 : at - c;
        offsets.push_back(offsets.back() + advance);
        c += advance;
    }
    // When no further match is found, the text's end is still a place where a line may end.
    if (offsets.back() < text.size()) offsets.push_back(text.size());
    return offsets;
}

// ---- properties ----

TextNode::TextNode() : DisplayNode(kTextNode) {
    // Defaults: size 30, opaque white text (rgba(0xFFFFFF) is 0xFFFFFFFF), and width and height
    // -1, which mean sized by the text.
    setPropertyFloat(kFontSize, 30);
    setPropertyInt(kTextColor, static_cast<std::int32_t>(rgba(0xFFFFFF)));
    setPropertyFloat(kWidth, -1);
    setPropertyFloat(kHeight, -1);
    setPropertyFloat(kTextWidth, 0);
    setPropertyFloat(kTextHeight, 0);
    setPropertyFloat(kStroke, 0);
    // The background colour is stored as given, not through rgba. rebuildDecorations converts it
    // when it fills.
    setPropertyInt(kBackgroundColor, 0xFFFFFF);
    defaultStyle.textColor = 0xFFFFFFFFu;
    defaultStyle.size = 30;
    defaultStyle.fontName = "Arial";
    // The flow starts with one empty, unstyled element.
    flow.emplace_back();
}

TextNode::~TextNode() {
    if (texture_) texture_->clearName();
}

TextMeasurer* TextNode::setMeasurer(TextMeasurer* m) {
    // Null stands for the built-in canvas measurer, so handing the result back to setMeasurer
    // restores whatever was there before.
    TextMeasurer* previous = measurer == &canvasMeasurer ? nullptr : measurer;
    measurer = m ? m : &canvasMeasurer;
    return previous;
}

std::uint32_t TextNode::rgba(std::int32_t c) {
    if (c == -1) return 0;
    // Example: 0xFF0000 becomes 0xFF0000FF, with the colour in the top three bytes and alpha 0xFF
    // in the low byte.
    std::uint32_t v = static_cast<std::uint32_t>(c) << 8;
    if (c > 0xFFFFFF) v |= 0xFF000000u;
    return v | 0xFFu;
}

float TextNode::propertyFloat(std::int32_t index) const { return floatBits(properties_[index]); }
std::int32_t TextNode::propertyInt(std::int32_t index) const { return static_cast<std::int32_t>(properties_[index]); }
void TextNode::setPropertyFloat(std::int32_t index, float v) { properties_[index] = bitsOf(v); }
void TextNode::setPropertyInt(std::int32_t index, std::int32_t v) {
    properties_[index] = static_cast<std::uint32_t>(v);
}

// An index outside the table is ignored. Any index in range marks both layout and redraw, even if
// the value is unchanged.
void TextNode::setProperty(std::int32_t index, const CommandArgs& words) {
    if (index < 0 || index >= kPropertyCount) return;
    needsRedraw = 1;
    needsLayout = 1;
    switch (index) {
    case kTextColor:
    case kStrokeColor:
        setPropertyInt(index, static_cast<std::int32_t>(rgba(words.i(0))));
        break;
    case kFontName:
        // The mapped font name is kept in fontName, not in the property words.
        fontName = NativeRenderer::mappedFont(std::string(words.text(0)));
        break;
    case kText:
        text = std::string(words.text(0));
        // A plain text replaces the whole flow with one element that has no style.
        flow.clear();
        flow.push_back(Element{text, nullptr});
        break;
    case kTextFlow:
        readFlow(words);
        break;
    default:
        // The word is stored as it arrives, so float properties such as kFontSize must be sent as
        // the float's bit pattern. propertyFloat reads them back that way.
        properties_[index] = static_cast<std::uint32_t>(words.i(0));
        break;
    }
}

// Words: the element count, then for each element a flag; a flag of 1 is followed by seven style
// words and a font name. After that comes the element's text. Reading stops at the count or when
// the words run out.
void TextNode::readFlow(const CommandArgs& a) {
    flow.clear();
    std::int32_t n = a.i(0);
    size_t k = 1;
    for (std::int32_t e = 0; e < n && k < a.size(); ++e) {
        Element element;
        if (a.i(k++) == 1) {
            auto style = std::make_unique<Style>();
            style->textColor = rgba(a.i(k));
            style->strokeColor = rgba(a.i(k + 1));
            style->size = a.f(k + 2);
            float stroke = a.f(k + 3);
            // A -1 takes the field's current stroke, bold or italic value now; later changes to
            // those properties do not reach this element.
            style->stroke = stroke == -1 ? propertyFloat(kStroke) : stroke;
            std::int32_t bold = a.i(k + 4), italic = a.i(k + 5);
            style->bold = bold == -1 ? propertyInt(kBold) : bold;
            style->italic = italic == -1 ? propertyInt(kItalic) : italic;
            style->underline = a.i(k + 6);
            size_t used = 0;
            style->fontName = std::string(a.text(k + 7, &used));
            if (style->fontName.empty()) style->fontName = fontName;
            // A text takes `used` words but at least one, so an empty text still moves past its
            // word.
            k += 7 + std::max<size_t>(used, 1);
            element.style = std::move(style);
        }
        size_t used = 0;
        element.text = std::string(a.text(k, &used));
        k += std::max<size_t>(used, 1);
        flow.push_back(std::move(element));
    }
}

void TextNode::applyCommand(std::int32_t commandId, const CommandArgs& a) {
    switch (commandId) {
    case 137:
        isTyping = a.b(0);
        needsRedraw = 1;
        needsLayout = 1;
        markDirty(true);
        break;
    case 149:
        // Dropping the holder and texture makes the next drawTexture get a fresh holder, and so a
        // new picture that is counted again in tookMemory.
        if (texture_) texture_->clearName();
        texture_.reset();
        holder_.reset();
        needsRedraw = 1;
        needsLayout = 1;
        break;
    case 151:
        // n, the property index, then its n value words.
        setProperty(a.i(1), a.from(2));
        break;
    default:
        break;
    }
}

void TextNode::setWidth(float v) {
    // Compared before DisplayNode::setWidth, which may update explicitWidth.
    bool changed = v != explicitWidth;
    DisplayNode::setWidth(v);
    if (changed) {
        setPropertyFloat(kWidth, v);
        needsRedraw = 1;
        // Lines wrap and cut at the width: they are laid out again at the new one.
        needsLayout = 1;
    }
}

void TextNode::setHeight(float v) {
    bool changed = v != explicitHeight;
    DisplayNode::setHeight(v);
    // Height does not change how lines wrap, only which of them show and where, so a redraw is
    // enough and layout is not redone.
    if (changed) {
        setPropertyFloat(kHeight, v);
        needsRedraw = 1;
    }
}

float TextNode::getWidth() {
    float w = propertyFloat(kWidth);
    // -1 means auto: the width is the widest laid-out line.
    if (w != -1) return w;
    layoutText();
    return propertyFloat(kTextWidth);
}

float TextNode::getHeight() {
    float h = propertyFloat(kHeight);
    return h != -1 ? h : textHeight();
}

float TextNode::laidOutTextWidth() {
    layoutText();
    return propertyFloat(kTextWidth);
}

void TextNode::measureContent(RectF& out) {
    // Laid out first, so that getWidth and getHeight in auto mode report the current lines.
    layoutText();
    out = RectF{0, 0, getWidth(), getHeight()};
}

float TextNode::textHeight() {
    if (singleLineInput()) return propertyFloat(kFontSize);
    layoutText();
    // No lines: no spacing either (the count stays at 0 or keeps its last value).
    std::int32_t gaps = std::max(propertyInt(kNumLines), 1) - 1;  // max first: the least int less 1 overflows
    // Example: three lines whose heights sum to 90, with spacing 4, give 90 + 2 × 4 = 98.
    return propertyFloat(kTextHeight) + static_cast<float>(gaps) * static_cast<float>(propertyInt(kLineSpacing));
}

// ---- layout ----

TextNode::Face TextNode::faceOf(const Style& style) const {
    // A negative bold, italic or size falls back to the default style. An empty font name falls
    // back to the field's font, and the result is mapped to a font path.
    return Face{NativeRenderer::mappedFont(style.fontName.empty() ? fontName : style.fontName),
                (style.bold >= 0 ? style.bold : defaultStyle.bold) != 0,
                (style.italic >= 0 ? style.italic : defaultStyle.italic) != 0,
                style.size >= 0 ? style.size : defaultStyle.size};
}

float TextNode::measureRun(std::string_view s, const Style& style) {
    const Face face = faceOf(style);
    return measurer->measure(std::string(s), face.font, face.bold, face.italic, face.size);
}

int TextNode::cutRun(std::string_view s, float width, const Style& style) {
    const Face face = faceOf(style);
    return measurer->cut(std::string(s), width, face.font, face.bold, face.italic, face.size);
}

void TextNode::layoutText() {
    if (!needsLayout) return;
    // Cleared before the work, so a width of 0 returns with no lines, zero text sizes and
    // kNumLines left at its last value.
    needsLayout = 0;
    lines.clear();
    drawItems.clear();
    underlines.clear();
    // The default style is refreshed from the properties on each layout, and runs without their
    // own style copy it.
    defaultStyle.textColor = static_cast<std::uint32_t>(propertyInt(kTextColor));
    defaultStyle.strokeColor = static_cast<std::uint32_t>(propertyInt(kStrokeColor));
    defaultStyle.size = propertyFloat(kFontSize);
    defaultStyle.stroke = propertyFloat(kStroke);
    defaultStyle.bold = propertyInt(kBold);
    defaultStyle.italic = propertyInt(kItalic);
    if (!fontName.empty()) defaultStyle.fontName = fontName;
    float textWidth = 0, textHeightSum = 0;
    setPropertyFloat(kTextWidth, 0);
    setPropertyFloat(kTextHeight, 0);
    const float width = propertyFloat(kWidth);
    if (width == 0) return;
    // A width of -1 never wraps: each segment is measured whole and placed on its own line.
    const bool wrap = propertyInt(kWordWrap) >= 1;

    // lineNo counts the lines started so far, from 1. A new Line is opened when lines.size() falls
    // behind it, and runs of the next flow element continue on the open line.
    std::size_t lineNo = 1;
    float x = 0;
    auto closeLine = [&](Line& line) {
        line.width = x;
        textWidth = std::max(textWidth, x);
        textHeightSum += line.height;
    };
    for (const Element& element : flow) {
        const std::string& s = element.text;
        if (s.empty()) {
            if (!lines.empty()) {
                textWidth = std::max(textWidth, lines.back().width);
                textHeightSum += lines.back().height;
            }
            continue;
        }
        std::vector<std::size_t> offsets;
        if (wrap) offsets = textBreakOpportunities(s);
        Style style = element.style ? *element.style : defaultStyle;
        // Only the size is resolved here; colours, weight and font stay unset and are resolved by
        // faceOf and at draw time.
        if (style.size == -1) style.size = defaultStyle.size;

        // Each line measures only about as much text as it takes: a prefix twice as long at
        // each step until one is too wide, then the break or the cut within that prefix.
        const std::string_view text(s);
        std::size_t pos = 0, segEnd = 0;
        bool segKnown = false;
        while (pos < s.size()) {
            // A segment runs up to the next CR or LF. It is looked up again only once pos has
            // passed its end, that is, after a line break has been skipped.
            if (!segKnown || pos > segEnd) {
                segEnd = s.find_first_of("\r\n", pos);
                if (segEnd == std::string::npos) segEnd = s.size();
                segKnown = true;
            }
            const std::string_view seg = text.substr(pos, segEnd - pos);
            if (lines.size() < lineNo) {
                lines.emplace_back();
                x = 0;
            }
            Line& line = lines.back();
            // A line is as tall as its largest run's size.
            line.height = std::max(line.height, style.size);
            auto place = [&](std::size_t n, float runWidth) {
                line.runs.push_back(Run{std::string(seg.substr(0, n)), style, runWidth});
                line.charCount += static_cast<std::int32_t>(n);
                x += runWidth;
                pos += n;
            };
            // room is what is left on the current line after the runs already placed.
            const float room = width - x;
            // The rest of the segment when it fits (fits), else a prefix of `tooWide` bytes
            // that does not.
            bool fits = false;
            float fitWidth = 0;
            std::size_t tooWide = seg.size();
            if (width == -1) {
                fits = true;
                fitWidth = measureRun(seg, style);
            } else {
                // Example: for a 300-byte segment the probes are 64, 128 and 256 bytes, then the
                // whole 300. If the 128-byte prefix is too wide, tooWide is 128 and only that
                // prefix is searched further. `!(w <= room)` also treats a NaN width as too wide.
                for (std::size_t probe = kFirstProbe;; probe *= 2) {
                    const std::size_t n =
                        probe >= seg.size() ? seg.size() : std::max<std::size_t>(characterPrefix(seg, probe), 1);
                    const float w = measureRun(seg.substr(0, n), style);
                    if (!(w <= room)) {
                        tooWide = n;
                        break;
                    }
                    if (n == seg.size()) {
                        fits = true;
                        fitWidth = w;
                        break;
                    }
                }
            }
            if (fits) {
                place(seg.size(), fitWidth);
            } else {
                // The last break opportunity inside the prefix that fits the room.
                std::size_t best = 0;
                float bestWidth = 0;
                if (wrap && !offsets.empty()) {
                    // The candidates are the break offsets strictly after pos and before pos +
                    // tooWide, so each lies inside the segment. The binary search takes the last
                    // one that fits, which assumes wider prefixes never measure narrower.
                    auto first = std::upper_bound(offsets.begin(), offsets.end(), pos);
                    auto last = std::lower_bound(first, offsets.end(), pos + tooWide);
                    while (first < last) {
                        auto mid = first + (last - first) / 2;
                        const std::size_t r = *mid - pos;
                        const float rw = measureRun(seg.substr(0, r), style);
                        if (rw <= room) {
                            best = r;
                            bestWidth = rw;
                            first = mid + 1;
                        } else {
                            last = mid;
                        }
                    }
                }
                if (best > 0) {
                    place(best, bestWidth);
                } else {
                    // No break fits, so the too-wide prefix is cut at the room and the canvas
                    // picks how many bytes fit.
                    int n = cutRun(seg.substr(0, tooWide), room, style);
                    if (n >= 1) {
                        // Clamped so that a cut longer than the segment places no more than the
                        // segment.
                        std::size_t count = std::min(static_cast<std::size_t>(n), seg.size());
                        place(count, measureRun(seg.substr(0, count), style));
                    } else if (n == 0 && !line.runs.empty()) {
                        // The segment starts the next line.
                    } else {
                        // Not even the first character fits the width: it takes the line
                        // alone (clipped where it overhangs), and the text goes on after it.
                        Log::print(Log::Warning, "%s measureText warning", "getLinesArr");
                        // This case also covers an empty line and the -1 from cut for a text that
                        // is too wide.
                        std::size_t count = firstCharacterBytes(seg);
                        place(count, measureRun(seg.substr(0, count), style));
                    }
                }
            }
            // The line is closed only when this element has text left. An element that ends
            // mid-line leaves the line open, and it is closed at the end.
            if (pos < s.size()) {
                closeLine(line);
                ++lineNo;
            }
            if (pos < s.size() && (s[pos] == '\r' || s[pos] == '\n')) {
                char first = s[pos++];
                // "\r\n" and "\n\r" count as one break, while "\n\n" is two. The second one leaves
                // an empty segment, which becomes an empty line as tall as the font size.
                if (pos < s.size() && (s[pos] == '\r' || s[pos] == '\n') && s[pos] != first) ++pos;
            }
        }
    }
    if (!lines.empty()) closeLine(lines.back());
    setPropertyFloat(kTextWidth, textWidth);
    setPropertyFloat(kTextHeight, textHeightSum);
    setPropertyInt(kNumLines, static_cast<std::int32_t>(lines.size()));
}

std::int32_t TextNode::firstVisibleLine() {
    float height = propertyFloat(kHeight);
    if (height == -1) return 0;
    // kScrollV counts from 1 and becomes a 0-based line index, at least 0.
    std::int32_t s = std::max(propertyInt(kScrollV), 1) - 1;  // max first: the least int less 1 overflows
    std::int32_t count = static_cast<std::int32_t>(lines.size());
    // A multiline field scrolls only while its text is taller than the field; otherwise it shows
    // from the first line.
    if (propertyInt(kMultiline) != 0) return textHeight() > height ? std::min(s, count - 1) : 0;
    return count == 0 ? s : std::min(s, count - 1);
}

void TextNode::positionRuns() {
    layoutText();
    drawItems.clear();
    underlines.clear();
    const float width = propertyFloat(kWidth), height = propertyFloat(kHeight);
    const float W = width != -1 ? width : propertyFloat(kTextWidth);
    const float H = textHeight();
    float top = 0;
    if (height != -1 && H < height) {
        std::int32_t v = propertyInt(kVerticalAlign);
        // kVerticalAlign 2 centres and 1 aligns to the bottom. Example: height 100, text 40,
        // centred gives top 30.
        top += (height - H) * (v == 2 ? 0.5f : v == 1 ? 1.0f : 0.0f);
    }
    std::int32_t align = propertyInt(kTextAlign);
    // kTextAlign 1 aligns right and 2 centres; anything else aligns left.
    float a = align == 1 ? 1.0f : align == 2 ? 0.5f : 0.0f;
    if (singleLineInput() && lines.size() > 1) a = 0;
    const float lineSpacing = static_cast<float>(propertyInt(kLineSpacing));
    const std::int32_t first = firstVisibleLine();
    // Lines above the first visible one are skipped and take no room, since top starts at 0 for
    // that line.
    for (std::size_t i = static_cast<std::size_t>(std::max(first, 0)); i < lines.size(); ++i) {
        const Line& line = lines[i];
        float centre = top + line.height / 2;
        // The first visible line is always placed. After it, a single-line input stops, and so
        // does any line whose centre falls below the field's height.
        if (i > static_cast<std::size_t>(first) && (singleLineInput() || (height != -1 && centre > height))) break;
        float x = std::round(a * (W - line.width));
        for (const Run& run : line.runs) {
            float size = run.style.size > 0 ? run.style.size : propertyFloat(kFontSize);
            // y = top + line height − size / 2. Example: top 0, line height 30, run size 20 gives
            // y = 20, so smaller runs sit at the line's bottom.
            drawItems.push_back(DrawItem{x, centre + (line.height - size) / 2, &run});
            if (run.style.underline == 1) {
                std::uint32_t colour = run.style.textColor ? run.style.textColor : defaultStyle.textColor;
                // An underline is drawn at the line's bottom edge, with position and width
                // truncated to whole units.
                underlines.push_back(Underline{x, std::trunc(centre + line.height / 2), std::trunc(run.width), colour});
            }
            x += run.width;
        }
        // The next line starts below this one, after the line spacing.
        top = centre + line.height / 2 + lineSpacing;
    }
}

void TextNode::rebuildDecorations() {
    // Emptied but kept allocated, so a field that loses its decorations draws no stale paths.
    if (decorations) decorations->clear();
    bool background = propertyInt(kBackground) != 0, border = propertyInt(kBorder) != 0;
    if (underlines.empty() && !background && !border) return;
    if (!decorations) decorations = std::make_unique<GraphicsNode>();
    GraphicsNode& g = *decorations;
    g.lastX = g.lastY = 0;
    const float width = getWidth(), height = getHeight();
    if (background) {
        g.beginFill(rgba(propertyInt(kBackgroundColor)));
        g.drawRect(0, 0, width, height);
        g.endFill();
    }
    if (border) {
        g.lineStyle(1, rgba(propertyInt(kBorderColor)));
        // Inset by one unit, so that the 1-unit right and bottom edges stay inside the field's
        // width and height.
        g.drawRect(0, 0, width - 1, height - 1);
        g.lineStyle(0, 0);
    }
    std::uint32_t colour = 0;
    bool stroking = false;
    for (const Underline& u : underlines) {
        // The line style is set only when the colour changes, so runs of the same colour share one
        // style.
        if (!stroking || u.colour != colour) {
            g.lineStyle(2, u.colour);
            colour = u.colour;
            stroking = true;
        }
        g.moveTo(u.x, u.y);
        g.lineTo(u.x + u.width, u.y);
    }
    // The extent is the texture area set by prepareDraw, which must therefore run before this.
    g.extent = RectF{textureLeft, textureTop, textureRight - textureLeft, textureBottom - textureTop};
}

bool TextNode::prepareDraw() {
    // Type 1 is an input field; while typing, its runs are cleared and only the decorations are
    // drawn.
    if (propertyInt(kType) == 1 && isTyping) {
        // The platform's text input shows the text: only the decorations are drawn.
        drawItems.clear();
        underlines.clear();
    } else if (propertyFloat(kWidth) == 0) {
        return false;
    } else {
        positionRuns();
    }
    RectF b;
    measureContent(b);
    float w = b.width, h = b.height;
    // Example: content 100 × 30 with stroke 1 and no border gives w = 104 and h = 34. The area is
    // then −4 to 108 by −4 to 38, that is 112 × 42, which leaves room for the outline and margin
    // on every side.
    if (propertyInt(kBorder) != 0) w += 2, h += 2;
    float s = propertyFloat(kStroke);
    if (s > 0) w += 4 * s, h += 4 * s;
    else s = 0;
    textureLeft = textureTop = -(2 * s + 2);
    textureRight = std::ceil(std::ceil(w) + 4);
    textureBottom = std::ceil(std::ceil(h) + 4);
    rebuildDecorations();
    return true;
}

WebGLTexture* TextNode::readyTexture() { return textureReady ? texture_.get() : nullptr; }

std::int32_t TextNode::drawContent(Renderer& r, float, float) {
    // 1 means changed and -1 means never drawn; in both cases the runs and the texture area are
    // worked out again first.
    if (needsRedraw == 1 || needsRedraw == -1) {
        if (!prepareDraw()) return 0;
    }
    bool hasDecorations = decorations && !decorations->paths.empty();
    if (drawItems.empty() && !hasDecorations) return 0;
    float tw = textureRight - textureLeft, th = textureBottom - textureTop;
    // Written as negations so that a NaN size also draws nothing.
    if (!(tw > 0) || !(th > 0)) return 0;
    // The quad covers the texture area in the node's units, shifted by its left and top margins.
    r.addQuad(false, 0, 0, tw, th, textureLeft, textureTop, tw, th, tw, th);
    if (FilterData* filter = r.currentRenderTarget ? r.currentRenderTarget->filter : nullptr) {
        r.commands.writeFilteredTextNode(id, filter->id);
    } else {
        r.commands.writeTextNode(id);
    }
    // drawTexture sets needsRedraw to 0 only when it succeeds, so after a failure the next frame
    // prepares and draws again.
    if (needsRedraw != 0) drawTexture(r.getTextContext());
    return 1;
}

bool TextNode::drawTexture(CanvasRenderingContext2D* canvas) {
    float tw = textureRight - textureLeft, th = textureBottom - textureTop;
    bool hasDecorations = decorations && !decorations->paths.empty();
    if (!canvas || (drawItems.empty() && !hasDecorations) || !(tw > 0) || !(th > 0)) return false;
    if (!std::isfinite(tw) || !std::isfinite(th)) return false;
    float sx = CanvasLayout::canvasScaleX(), sy = CanvasLayout::canvasScaleY();
    const float limit = static_cast<float>(std::max(canvas->maxTextureSize(), 1));
    // The picture is capped at the canvas's largest texture. Example: tw 3000 at scale 2 against a
    // limit of 4096 gives sx = 4096 / 3000, so the picture is at most 4096 pixels wide.
    if (!(tw * sx <= limit)) sx = limit / tw;
    if (!(th * sy <= limit)) sy = limit / th;
    // The texture's size first: the canvas's next frame starts at it.
    const int pictureWidth = static_cast<int>(tw * sx), pictureHeight = static_cast<int>(th * sy);
    CanvasTextureHolder* holder = canvas->prepareTexture(holder_.get(), pictureWidth, pictureHeight);
    const bool newPicture =
        holder != holder_.get() || pictureWidth != pictureWidth_ || pictureHeight != pictureHeight_;
    pictureWidth_ = pictureWidth, pictureHeight_ = pictureHeight;
    if (holder != holder_.get()) {
        if (texture_) texture_->clearName();
        holder_ = ObjectRef<CanvasTextureHolder>::adopt(holder);
        texture_ = ObjectRef<WebGLTexture>::adopt(WebGLTexture::wrapExisting(holder->texture()));
    }
    // Maps the texture area's top-left corner, (textureLeft, textureTop), to the canvas origin at
    // the picture's scale.
    canvas->setTransform(sx, 0, 0, sy, -sx * textureLeft, -sy * textureTop);
    // Decorations are drawn first, so the text lies over the background and underlines.
    if (decorations) decorations->replay(*canvas);
    for (const DrawItem& item : drawItems) {
        const Style& st = item.run->style;
        const Face face = faceOf(st);
        canvas->nativeSetFontPath(face.font);
        canvas->nativeSetFontInfo(face.size, face.bold, face.italic);
        // An outline thinner than half a unit draws nothing (its width is cut to whole units).
        if (std::trunc(2 * st.stroke) > 0) {
            // A stroke colour never set (no alpha) strokes opaque, in black unless given.
            std::uint32_t strokeColor = st.strokeColor ? st.strokeColor : defaultStyle.strokeColor;
            // Alpha sits in the low byte; a colour with no alpha is made opaque.
            if ((strokeColor & 0xFFu) == 0) strokeColor |= 0xFFu;
            canvas->nativeSetStrokeStyle(strokeColor);
            canvas->nativeSetLineWidth(std::trunc(2 * st.stroke));
            canvas->strokeText(item.run->text, item.x, item.y);
        }
        canvas->nativeSetFillStyle(st.textColor ? st.textColor : defaultStyle.textColor);
        // Filled after the stroke, so the fill covers the inner half of the outline.
        canvas->fillText(item.run->text, item.x, item.y);
    }
    canvas->drawIntoTexture(holder_.get());
    // The translation is dropped and the scale kept for whoever draws on the shared canvas next.
    canvas->setTransform(sx, 0, 0, sy, 0, 0);
    needsRedraw = 0;
    textureReady = true;
    if (newPicture)
        tookMemory(static_cast<std::size_t>(pictureWidth) * static_cast<std::size_t>(pictureHeight) * 4);
    return true;
}

}  // namespace nimbo
