// Text fields: break opportunities, line layout with a fixed-width measurer (10 units a
// character), alignment, the text height rules and text flows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/graphics/native-vector-text/CommandWords.h"
#include "runtime/graphics/native/TextNode.h"
#include "support/LogCapture.h"

using namespace nimbo;
using nrvector::Words;

namespace {

struct BreakCase {
    const char* text;
    std::vector<std::size_t> offsets;
};

class BreakTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakTest, Offsets) { EXPECT_EQ(textBreakOpportunities(GetParam().text), GetParam().offsets); }

INSTANTIATE_TEST_SUITE_P(Cases, BreakTest,
                         ::testing::Values(BreakCase{"", {0}},
                                           // After the word and after the space.
                                           BreakCase{"ab cd", {0, 2, 3, 5}},
                                           // Never before the comma.
                                           BreakCase{"Hello, world", {0, 6, 7, 12}},
                                           BreakCase{"end.", {0, 4}},
                                           // Not before the ideographic full stop; after it.
                                           BreakCase{"abc\xE3\x80\x82" "def", {0, 6, 9}},
                                           // Nothing inside Chinese text without spaces.
                                           BreakCase{"\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82\xE4\xB8\xAD", {0, 12}},
                                           // Never before the closing bracket.
                                           BreakCase{"a (b)", {0, 1, 2, 3, 5}}));

// 10 units a UTF-8 character, 40 for a 'W'; cuts at whole characters.
class FixedMeasurer : public TextMeasurer {
public:
    // The width of the character that starts at byte i, and its byte count.
    static float characterAt(const std::string& s, size_t i, size_t& bytes) {
        bytes = 1;
        while (i + bytes < s.size() && (static_cast<unsigned char>(s[i + bytes]) & 0xC0) == 0x80) ++bytes;
        return s[i] == 'W' ? 40.0f : 10.0f;
    }
    float measure(const std::string& s, const std::string&, bool, bool, float) override {
        float width = 0;
        for (size_t i = 0, bytes = 0; i < s.size(); i += bytes) width += characterAt(s, i, bytes);
        return width;
    }
    int cut(const std::string& s, float width, const std::string&, bool, bool, float) override {
        size_t fit = 0, bytes = 0;
        for (float used = 0; fit < s.size(); fit += bytes) {
            used += characterAt(s, fit, bytes);
            if (used > width) break;
        }
        return static_cast<int>(fit);
    }
};

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { TextNode::setMeasurer(&measurer); }
    void TearDown() override { TextNode::setMeasurer(nullptr); }

    void setText(const std::string& s) { node.setProperty(TextNode::kText, Words().s(s).args()); }
    void setFloat(std::int32_t p, float v) { node.setProperty(p, Words().f(v).args()); }
    void setInt(std::int32_t p, std::int32_t v) { node.setProperty(p, Words().i(v).args()); }
    // The runs' texts, lines separated by "|".
    std::string lines() {
        node.layoutText();
        std::string out;
        for (const TextNode::Line& line : node.lines) {
            if (!out.empty()) out += "|";
            for (size_t k = 0; k < line.runs.size(); ++k) out += (k ? "+" : "") + line.runs[k].text;
        }
        return out;
    }

    FixedMeasurer measurer;
    TextNode node;
};

TEST_F(TextLayoutTest, ExplicitBreaks) {
    setText("a\r\nb");
    EXPECT_EQ(lines(), "a|b");
    EXPECT_EQ(node.propertyFloat(TextNode::kTextHeight), 60);
    EXPECT_EQ(node.propertyInt(TextNode::kNumLines), 2);

    setText("a\n\nb");
    EXPECT_EQ(lines(), "a||b");
    ASSERT_EQ(node.lines[1].runs.size(), 1u);  // the middle line holds an empty run
    EXPECT_EQ(node.lines[1].height, 30);

    setText("a\n\rb\r\rc");  // "\n\r" is one break, two equal ones are two
    EXPECT_EQ(lines(), "a|b||c");

    // A text ending in a break counts its last line's height once more.
    setText("ab\n");
    EXPECT_EQ(lines(), "ab");
    EXPECT_EQ(node.propertyFloat(TextNode::kTextHeight), 60);
    EXPECT_EQ(node.propertyFloat(TextNode::kTextWidth), 20);
}

TEST_F(TextLayoutTest, WidthZeroAndAutomatic) {
    setText("abcdef\nxy");
    setInt(TextNode::kWordWrap, 1);
    EXPECT_EQ(lines(), "abcdef|xy");  // width -1 never wraps
    EXPECT_EQ(node.getWidth(), 60);
    EXPECT_EQ(node.getHeight(), 60);

    setFloat(TextNode::kWidth, 0);
    EXPECT_EQ(lines(), "");
    EXPECT_EQ(node.propertyFloat(TextNode::kTextHeight), 0);
    EXPECT_EQ(node.propertyInt(TextNode::kNumLines), 2);  // keeps its last value
    RectF b;
    node.measureContent(b);
    EXPECT_EQ(b.width, 0);
}

TEST_F(TextLayoutTest, WrapsAtBreakOpportunitiesOrCutsCharacters) {
    setInt(TextNode::kWordWrap, 1);
    setFloat(TextNode::kWidth, 35);
    setText("ab cd");
    EXPECT_EQ(lines(), "ab |cd");
    EXPECT_EQ(node.lines[0].charCount, 3);
    // The field's width set as a display object's lays it out again at that width.
    node.setWidth(100);
    EXPECT_EQ(lines(), "ab cd");
    node.setWidth(35);
    EXPECT_EQ(lines(), "ab |cd");

    // No opportunities inside: cut to the width by characters.
    setText("\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE5\x9C\xB0");
    EXPECT_EQ(lines(), "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97|\xE5\x9C\xB0");

    // The closing mark stays on the line before.
    setText("ab\xE3\x80\x82" "cd");
    EXPECT_EQ(lines(), "ab\xE3\x80\x82|cd");

    // Without word wrap, the text is cut where the width ends.
    setInt(TextNode::kWordWrap, 0);
    setText("ab cd");
    EXPECT_EQ(lines(), "ab |cd");
    setText("abcdefg");
    EXPECT_EQ(lines(), "abc|def|g");
}

// A character wider than the whole field takes a line alone; nothing after it is lost.
TEST_F(TextLayoutTest, ACharacterWiderThanTheFieldTakesALineAlone) {
    struct Case {
        int wrap;
        const char* text;
        const char* lines;
    } cases[] = {
        {0, "Wii jjj", "W|ii |jjj"},
        {0, "iiiW", "iii|W"},
        {1, "Wii jjj", "W|ii |jjj"},
        {1, "ii W ii", "ii |W| ii"},
        {1, "ab\nW\ncd", "ab|W|cd"},
    };
    setFloat(TextNode::kWidth, 35);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setInt(TextNode::kWordWrap, c.wrap);
        setText(c.text);
        EXPECT_EQ(lines(), c.lines);
        size_t characters = 0;
        for (const TextNode::Line& line : node.lines) characters += line.charCount;
        size_t breaks = std::count(c.text, c.text + std::strlen(c.text), '\n');
        EXPECT_EQ(characters, std::strlen(c.text) - breaks) << "no character is lost";
    }
    // A character of several bytes, or with combining marks, stays whole.
    setFloat(TextNode::kWidth, 5);
    setText("e\xCC\x81\xE4\xB8\xAD");
    EXPECT_EQ(lines(), "e\xCC\x81|\xE4\xB8\xAD");
}

TEST_F(TextLayoutTest, FlowRunsContinueTheLineAndWrap) {
    setFloat(TextNode::kWidth, 50);
    Words flow;
    flow.i(3);
    flow.i(1).i(0xFF0000).i(-1).f(20).f(-1).i(-1).i(-1).i(1).s("").s("abc");
    flow.i(0).s("");
    flow.i(0).s("defg\nh");
    node.setProperty(TextNode::kTextFlow, flow.args());
    EXPECT_EQ(lines(), "abc+de|fg|h");
    EXPECT_EQ(node.lines[0].runs[0].style.textColor, 0xFF0000FFu);
    EXPECT_EQ(node.lines[0].runs[0].style.underline, 1);
    EXPECT_EQ(node.lines[0].runs[0].style.fontName, "Arial");
    EXPECT_EQ(node.lines[0].runs[1].style.size, 30);  // the default style's
    EXPECT_EQ(node.lines[0].height, 30);
    EXPECT_EQ(node.lines[0].width, 50);
}

TEST_F(TextLayoutTest, AlignmentAndPlacement) {
    setFloat(TextNode::kWidth, 45);
    setFloat(TextNode::kHeight, 100);
    setInt(TextNode::kTextAlign, 2);
    setInt(TextNode::kVerticalAlign, 2);
    setText("ab\nc");
    node.positionRuns();
    ASSERT_EQ(node.drawItems.size(), 2u);
    EXPECT_EQ(node.drawItems[0].x, 13);  // round(12.5)
    EXPECT_EQ(node.drawItems[1].x, 18);  // round(17.5)
    // Middle: (100 - 60) / 2 above, then each line's centre.
    EXPECT_EQ(node.drawItems[0].y, 35);
    EXPECT_EQ(node.drawItems[1].y, 65);

    setInt(TextNode::kTextAlign, 1);
    setInt(TextNode::kVerticalAlign, 0);
    setInt(TextNode::kLineSpacing, 4);
    node.positionRuns();
    EXPECT_EQ(node.drawItems[0].x, 25);
    EXPECT_EQ(node.drawItems[1].y, 49);

    // Lines whose centre lies below the height are not placed; scrolling starts later.
    setFloat(TextNode::kHeight, 40);
    node.positionRuns();
    EXPECT_EQ(node.drawItems.size(), 1u);
    setInt(TextNode::kScrollV, 2);
    setInt(TextNode::kMultiline, 1);
    node.positionRuns();
    ASSERT_EQ(node.drawItems.size(), 1u);
    EXPECT_EQ(node.drawItems[0].run->text, "c");
}

TEST_F(TextLayoutTest, TextHeightRules) {
    setText("a\nb");
    setInt(TextNode::kLineSpacing, 5);
    EXPECT_EQ(node.textHeight(), 65);
    // A single-line input field reports its font size.
    setInt(TextNode::kType, 1);
    setFloat(TextNode::kFontSize, 20);
    EXPECT_EQ(node.textHeight(), 20);
    node.positionRuns();
    EXPECT_EQ(node.drawItems.size(), 1u);  // only its first line
}

TEST_F(TextLayoutTest, ColoursAndFontMapping) {
    EXPECT_EQ(TextNode::rgba(-1), 0u);
    EXPECT_EQ(TextNode::rgba(0x102030), 0x102030FFu);
    EXPECT_EQ(TextNode::rgba(0x1102030), 0xFF2030FFu);
    setInt(TextNode::kTextColor, 0x00FF00);
    EXPECT_EQ(static_cast<std::uint32_t>(node.propertyInt(TextNode::kTextColor)), 0x00FF00FFu);
    NativeRenderer::setCustomFont("Fancy", "fonts/fancy.ttf");
    node.setProperty(TextNode::kFontName, Words().s("Fancy").args());
    EXPECT_EQ(node.fontName, "fonts/fancy.ttf");
    NativeRenderer::shutdown();
}

// Each run is measured in the face it is drawn with: regular text as regular, a bold or
// italic run of a flow as bold or italic, in its own font and size.
TEST_F(TextLayoutTest, RunsAreMeasuredInTheirOwnFace) {
    struct Recording : FixedMeasurer {
        std::vector<std::string> faces;
        float measure(const std::string& s, const std::string& font, bool bold, bool italic, float size) override {
            faces.push_back(font + (bold ? " bold" : "") + (italic ? " italic" : "") + " " + std::to_string(int(size)));
            return FixedMeasurer::measure(s, font, bold, italic, size);
        }
    } recording;
    TextNode::setMeasurer(&recording);
    setText("plain");
    node.layoutText();
    ASSERT_FALSE(recording.faces.empty());
    for (const std::string& face : recording.faces) EXPECT_EQ(face, "Arial 30");

    recording.faces.clear();
    setInt(TextNode::kItalic, 1);
    Words flow;
    flow.i(2);
    flow.i(1).i(-1).i(-1).f(12).f(-1).i(1).i(0).i(0).s("Serif").s("heavy");  // bold, not italic
    flow.i(0).s("rest");
    node.setProperty(TextNode::kTextFlow, flow.args());
    node.layoutText();
    EXPECT_NE(std::find(recording.faces.begin(), recording.faces.end(), "Serif bold 12"), recording.faces.end());
    EXPECT_NE(std::find(recording.faces.begin(), recording.faces.end(), "Arial italic 30"), recording.faces.end());
    for (const std::string& face : recording.faces)
        EXPECT_TRUE(face == "Serif bold 12" || face == "Arial italic 30") << face;
}

// Laying out a long text measures each line about once: the bytes measured grow with the
// text, not with its square (a text of 20,000 characters in lines of 30), with word wrap and
// with cuts by characters.
TEST_F(TextLayoutTest, LayoutMeasuresEachLineAboutOnce) {
    struct Counting : FixedMeasurer {
        std::size_t bytes = 0;
        float measure(const std::string& s, const std::string& font, bool bold, bool italic, float size) override {
            bytes += s.size();
            return FixedMeasurer::measure(s, font, bold, italic, size);
        }
        int cut(const std::string& s, float width, const std::string& font, bool bold, bool italic,
                float size) override {
            bytes += s.size();
            return FixedMeasurer::cut(s, width, font, bold, italic, size);
        }
    } counting;
    TextNode::setMeasurer(&counting);
    std::string text;
    while (text.size() < 20000) text += "word wo w words ";
    setFloat(TextNode::kWidth, 300);
    for (int wrap : {1, 0}) {
        SCOPED_TRACE(wrap);
        counting.bytes = 0;
        setInt(TextNode::kWordWrap, wrap);
        setText(text);
        node.layoutText();
        EXPECT_GT(node.lines.size(), 600u);
        std::size_t laidOut = 0;
        for (const TextNode::Line& line : node.lines) laidOut += static_cast<std::size_t>(line.charCount);
        EXPECT_EQ(laidOut, text.size());
        EXPECT_LT(counting.bytes, 40 * text.size());
    }
}

TEST(TextMeasuringTest, WithoutARendererFixedValuesAreUsed) {
    testsupport::LogCapture log;
    TextNode node;
    node.setProperty(TextNode::kWordWrap, Words().i(0).args());
    node.setProperty(TextNode::kWidth, Words().f(25).args());
    node.setProperty(TextNode::kText, Words().s("abcdef").args());
    node.layoutText();
    // 10 for the whole text fits in 25 as one run.
    ASSERT_EQ(node.lines.size(), 1u);
    EXPECT_TRUE(log.contains("ERROR", "sys_measureTextWidth: renderer is null"));
}

}  // namespace
