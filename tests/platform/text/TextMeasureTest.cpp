#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "TestFonts.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextShaper.h"

using namespace text;

namespace {

Font systemFont(float size) { return testsupport::fixedFonts().systemFont(size); }

std::string lineText(std::string_view text, const TextLine& line) {
    return std::string(text.substr(line.start, line.length));
}

// Numbers of the fixed font files at size 20: DejaVu Sans for Latin (ascent 18.564, descent
// 4.717, no leading), WenQuanYi Micro Hei for Chinese (one em per ideograph, taller lines).
TEST(TextMeasureTest, MeasuringTable) {
    struct Case {
        const char* name;
        const char* text;
        float size;
        float width;
        float height;
    };
    const Case cases[] = {
        {"latin", "Hello", 20, 50.6934f, 23.2813f},
        {"cjk", "中文", 20, 40.0f, 23.4473f},
        {"mixed", "Hi中文", 20, 60.5957f, 23.4473f},
        {"emoji", "\xF0\x9F\x98\x80", 20, 20.8496f, 23.2813f},
        {"empty", "", 20, 0, 23.2813f},
        {"size 0", "Hello", 0, 0, 0},
        {"trailing space counts", "Hello ", 20, 57.0508f, 23.2813f},
        {"two lines", "Hello\nHi", 20, 50.6934f, 46.5625f},
        {"line break at the end", "Hello\n", 20, 50.6934f, 46.5625f},
    };
    for (const Case& c : cases) {
        TextSize size = measureText(systemFont(c.size), c.text);
        EXPECT_NEAR(size.width, c.width, 0.01f) << c.name;
        EXPECT_NEAR(size.height, c.height, 0.01f) << c.name;
    }
}

TEST(TextMeasureTest, MetricsAndAdvancesScaleWithTheSize) {
    const FontMetrics m = systemFont(20).metrics();
    EXPECT_NEAR(m.ascent, 18.5645f, 0.001f);
    EXPECT_NEAR(m.descent, 4.7168f, 0.001f);
    EXPECT_NEAR(m.lineHeight, m.ascent + m.descent + m.leading, 1e-4f);
    EXPECT_NEAR(systemFont(40).metrics().lineHeight, 2 * m.lineHeight, 1e-3f);
    EXPECT_NEAR(textAdvance(systemFont(40), "Hi中文"), 2 * textAdvance(systemFont(20), "Hi中文"), 1e-3f);
    // A run's width is the sum of its parts, whichever face draws them.
    EXPECT_NEAR(textAdvance(systemFont(20), "Hi中文"),
                textAdvance(systemFont(20), "Hi") + textAdvance(systemFont(20), "中文"), 1e-3f);
    EXPECT_EQ(systemFont(-5).size(), 0);
}

TEST(TextMeasureTest, WordWrapBreaksAtSpacesAndLetsTheSpaceHang) {
    const std::string text = "ab cd";
    const Font font = systemFont(20);
    const float ab = textAdvance(font, "ab");
    const float abSpace = textAdvance(font, "ab ");
    // Room for "ab" and its space but not the whole text.
    TextBlock block = layoutText(font, text, abSpace + 1);
    ASSERT_EQ(block.lines.size(), 2u);
    EXPECT_EQ(lineText(text, block.lines[0]), "ab ");
    EXPECT_EQ(lineText(text, block.lines[1]), "cd");
    EXPECT_NEAR(block.lines[0].width, ab, 1e-3f);
    EXPECT_NEAR(block.height, 2 * font.metrics().lineHeight, 1e-3f);
    EXPECT_NEAR(block.lines[1].top, font.metrics().lineHeight, 1e-3f);
    EXPECT_NEAR(block.lines[1].baseline, font.metrics().lineHeight + font.metrics().ascent, 1e-3f);

    // Wide enough, or no width at all: one line.
    EXPECT_EQ(layoutText(font, text, textAdvance(font, text)).lines.size(), 1u);
    EXPECT_EQ(layoutText(font, text, 0).lines.size(), 1u);
}

// A tab (a server's text may hold one) shapes, measures and wraps as a space, as the web's
// canvas draws it: not as the missing-glyph box a face gives a control character.
TEST(TextMeasureTest, ATabIsASpace) {
    const Font font = systemFont(20);
    for (const std::string tab : {"ab\tcd", "账单2993\t空白"}) {
        std::string space = tab;
        space[space.find('\t')] = ' ';
        const ShapedRun a = shapeText(font, tab), b = shapeText(font, space);
        ASSERT_EQ(a.glyphs.size(), b.glyphs.size()) << tab;
        for (size_t i = 0; i < a.glyphs.size(); ++i) {
            EXPECT_EQ(a.glyphs[i].glyph, b.glyphs[i].glyph) << tab << " glyph " << i;
            EXPECT_EQ(a.glyphs[i].face, b.glyphs[i].face) << tab << " glyph " << i;
            EXPECT_EQ(a.glyphs[i].cluster, b.glyphs[i].cluster) << tab << " glyph " << i;
        }
        EXPECT_EQ(a.width, b.width) << tab;
    }
    // It is a break, and hangs at the end of its line like a space.
    const std::string text = "ab\tcd";
    TextBlock block = layoutText(font, text, textAdvance(font, "ab ") + 1);
    ASSERT_EQ(block.lines.size(), 2u);
    EXPECT_EQ(lineText(text, block.lines[0]), "ab\t");
    EXPECT_NEAR(block.lines[0].width, textAdvance(font, "ab"), 1e-3f);
}

TEST(TextMeasureTest, HardBreaksEndLines) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n", {"a", ""}},
        {"a\xE2\x80\xA8" "b", {"a", "b"}},
    };
    for (const Case& c : cases) {
        TextBlock block = layoutText(systemFont(12), c.text, 500);
        std::vector<std::string> lines;
        for (const TextLine& line : block.lines) lines.push_back(lineText(c.text, line));
        EXPECT_EQ(lines, c.lines) << "text \"" << c.text << "\"";
    }
}

TEST(TextMeasureTest, LongWordsBreakBetweenCharactersAndChineseBetweenIdeographs) {
    const Font font = systemFont(20);
    const std::string word = "abcdefghijklmnop";
    const float width = textAdvance(font, "abcde") + 0.5f;
    TextBlock block = layoutText(font, word, width);
    ASSERT_GE(block.lines.size(), 3u);
    std::string joined;
    for (const TextLine& line : block.lines) {
        EXPECT_LE(line.width, width);
        EXPECT_GT(line.length, 0u);
        joined += lineText(word, line);
    }
    EXPECT_EQ(joined, word);

    // Two ideographs per line; the full stop never starts a line.
    const std::string chinese = "一二三四。五六";
    block = layoutText(font, chinese, 40.5f);
    std::vector<std::string> lines;
    for (const TextLine& line : block.lines) lines.push_back(lineText(chinese, line));
    EXPECT_EQ(lines, (std::vector<std::string>{"一二", "三", "四。", "五六"}));

    // A line narrower than one character still takes one character per line.
    block = layoutText(font, "中文", 1);
    EXPECT_EQ(block.lines.size(), 2u);
}

TEST(TextMeasureTest, BreakModesChooseWhereLinesMayEnd) {
    const std::string text = "ab cdef";
    const Font font = systemFont(20);
    const float width = textAdvance(font, "ab cd") + 0.5f;
    struct Case {
        LineBreakMode mode;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {LineBreakMode::WordWrap, {"ab ", "cdef"}},
        {LineBreakMode::CharWrap, {"ab cd", "ef"}},
        {LineBreakMode::NoWrap, {"ab cdef"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        for (const TextLine& line : layoutText(font, text, width, c.mode).lines) lines.push_back(lineText(text, line));
        EXPECT_EQ(lines, c.lines) << static_cast<int>(c.mode);
    }
}

TEST(TextMeasureTest, StyledTextMeasuresEachSpanInItsFont) {
    // "¥100 ¥200": each currency sign large, the amounts small.
    const std::string text = "\xC2\xA5" "100 " "\xC2\xA5" "200";
    const Font small = systemFont(14), large = systemFont(28);
    const std::vector<TextSpan> spans = {{0, 2, large}, {6, 2, large}};
    const float sign = textAdvance(large, "\xC2\xA5"), amount = textAdvance(small, "100");

    TextSize size = measureStyledText(text, spans, small);
    EXPECT_NEAR(size.width, 2 * sign + 2 * amount + textAdvance(small, " "), 1e-3f);
    EXPECT_NEAR(size.height, large.metrics().lineHeight, 1e-3f);

    // Wrapped after the space: both lines as tall as their large sign.
    TextBlock block = layoutStyledText(text, spans, small, sign + amount + 1);
    ASSERT_EQ(block.lines.size(), 2u);
    EXPECT_NEAR(block.lines[1].top, large.metrics().lineHeight, 1e-3f);
    EXPECT_NEAR(block.lines[1].width, sign + amount, 1e-3f);
    const std::vector<LineRun> runs = shapeLine(text, spans, small, block.lines[1]);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].start, 6u);
    EXPECT_EQ(runs[0].run.font.size(), 28);
    EXPECT_EQ(runs[1].start, 8u);
    EXPECT_EQ(runs[1].run.font.size(), 14);
    EXPECT_NEAR(runs[1].x, sign, 1e-3f);

    // Later spans win; a character takes the font of its first byte; spans past the end are
    // ignored.
    const std::vector<TextSpan> odd = {{0, 100, large}, {0, 2, small}, {1, 1, large}, {50, 3, large}};
    EXPECT_NEAR(measureStyledText(text, odd, small).width,
                textAdvance(small, "\xC2\xA5") + textAdvance(large, "100 \xC2\xA5" "200"), 1e-3f);
}

TEST(TextMeasureTest, LinesAreAsTallAsTheFacesTheyUse) {
    const Font font = systemFont(20);
    TextBlock block = layoutText(font, "Latin\n中文");
    ASSERT_EQ(block.lines.size(), 2u);
    EXPECT_NEAR(block.lines[0].height(), font.metrics().lineHeight, 1e-3f);
    EXPECT_GT(block.lines[1].height(), block.lines[0].height());
    // Wrapped lines of one paragraph: each as tall as its own characters' faces.
    TextBlock wrapped = layoutText(font, "Latin 中文 Latin", textAdvance(font, "Latin") + 1);
    ASSERT_EQ(wrapped.lines.size(), 3u);
    EXPECT_NEAR(wrapped.lines[0].height(), font.metrics().lineHeight, 1e-3f);
    EXPECT_NEAR(wrapped.lines[1].height(), block.lines[1].height(), 1e-3f);
    EXPECT_NEAR(wrapped.lines[2].height(), font.metrics().lineHeight, 1e-3f);
}

TEST(TextMeasureTest, MalformedUtf8MeasuresAsReplacementCharacters) {
    const Font font = systemFont(20);
    EXPECT_NEAR(textAdvance(font, "a\xFF" "b"), textAdvance(font, "a\xEF\xBF\xBD" "b"), 1e-3f);
    // A truncated sequence is one replacement character, and so is a surrogate's encoding.
    EXPECT_NEAR(textAdvance(font, "\xE4\xB8" "a"), textAdvance(font, "\xEF\xBF\xBD" "a"), 1e-3f);
    EXPECT_NEAR(layoutText(font, "\xE4\xB8" "a").width, textAdvance(font, "\xEF\xBF\xBD" "a"), 1e-3f);
    // A cut-off sequence wraps like any other characters; no byte is lost or read twice.
    TextBlock block = layoutText(font, "\xE4\xB8" "a", 5);
    size_t covered = 0;
    for (const TextLine& line : block.lines) {
        EXPECT_EQ(line.start, covered);
        covered += line.length;
    }
    EXPECT_EQ(covered, 3u);
}

// The characters of a shaped line as they stand from left to right (each glyph's cluster,
// a cluster of several glyphs once).
std::string visualOrder(const ShapedRun& run, std::string_view text) {
    std::string out;
    std::vector<uint32_t> seen;
    for (const ShapedGlyph& glyph : run.glyphs) {
        if (std::find(seen.begin(), seen.end(), glyph.cluster) != seen.end()) continue;
        seen.push_back(glyph.cluster);
        size_t end = glyph.cluster + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        out += text.substr(glyph.cluster, end - glyph.cluster);
    }
    return out;
}

// Right-to-left words stand as the web's canvas orders a line (a left-to-right paragraph):
// Hebrew and Arabic words right to left, numbers and Latin words inside them left to right,
// whether one face draws the line or several (WenQuanYi has no Hebrew: its spaces and the
// fallback face's letters are runs of their own).
TEST(TextMeasureTest, RightToLeftWordsAreOrderedAsTheWebOrdersThem) {
    struct Case {
        const char* family;  // empty: the system font
        const char* text;
        const char* shown;  // the characters from left to right
    } cases[] = {
        {"", "\u05e9 \u05de\u05de\u05de", "\u05de\u05de\u05de \u05e9"},
        {"WenQuanYi Micro Hei", "\u05e9 \u05de\u05de\u05de", "\u05de\u05de\u05de \u05e9"},
        {"", "abc \u05d0\u05d1\u05d2 def", "abc \u05d2\u05d1\u05d0 def"},
        {"", "\u05d0\u05d1 12 \u05d2\u05d3", "\u05d3\u05d2 12 \u05d1\u05d0"},
        {"WenQuanYi Micro Hei", "\u4e2d \u05e9 \u05de\u05de", "\u4e2d \u05de\u05de \u05e9"},
        {"", "\u0633\u0644\u0645 \u0628", "\u0628 \u0645\u0644\u0633"},
        {"", "Hello, world", "Hello, world"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FontDescriptor descriptor;
        descriptor.family = c.family;
        descriptor.size = 20;
        const Font font = *c.family ? testsupport::fixedFonts().font(descriptor) : systemFont(20);
        const ShapedRun run = shapeText(font, c.text);
        EXPECT_EQ(visualOrder(run, c.text), c.shown);
        // The glyphs stand left to right, one after the other.
        for (size_t i = 1; i < run.glyphs.size(); ++i)
            EXPECT_NEAR(run.glyphs[i].x, run.glyphs[i - 1].x + run.glyphs[i - 1].advance, 1e-3f);
    }
}

TEST(TextMeasureTest, WorkerThreadsMeasureTheSameAsTheMainThread) {
    const std::vector<std::string> texts = {"Hello world", "中文排版测试", "mixed 混合 text", "ab cd ef gh"};
    std::vector<TextSize> expected;
    for (const auto& t : texts) expected.push_back(measureText(systemFont(17), t, 60));
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                for (size_t i = 0; i < texts.size(); ++i) {
                    // Fonts asked for on the worker too.
                    TextSize size = measureText(testsupport::fixedFonts().systemFont(17), texts[i], 60);
                    if (size.width != expected[i].width || size.height != expected[i].height) ++mismatches[t];
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
