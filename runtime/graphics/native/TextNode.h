#pragma once
// Text fields of the native display list. A TextNode holds a plain text or a flow of
// styled runs, lays it out into lines at explicit line breaks and, with word wrap, at
// break opportunities, places the runs by alignment, and draws them with their
// background, border and underlines into one texture through the renderer's canvas. The
// node is then drawn as a single quad over that texture.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/NodeTexture.h"

namespace nimbo {

class CanvasTextureHolder;
class CanvasRenderingContext2D;
class GraphicsNode;

// Measures and cuts text for the layout. The default one asks the current renderer's
// canvas; tests install a fixed-width one.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual float measure(const std::string& text, const std::string& font, bool bold, bool italic,
                          float size) = 0;
    // The number of leading bytes that fit into `width`.
    virtual int cut(const std::string& text, float width, const std::string& font, bool bold, bool italic,
                    float size) = 0;
};

// Positions (byte offsets) where a line of the UTF-8 text may end, starting with 0 and
// ending with the text's length.
std::vector<std::size_t> textBreakOpportunities(std::string_view text);

class TextNode : public DisplayNode, public NodeTexture, public TextFieldMetrics {
public:
    enum Property : std::int32_t {
        kFontSize = 0, kLineSpacing, kTextColor, kWidth, kHeight, kTextWidth, kTextHeight, kFontName,
        kTextAlign, kVerticalAlign, kText, kBold, kItalic, kWordWrap, kUnused14, kMaxChars, kType,
        kStrokeColor, kStroke, kScrollV, kNumLines, kMultiline, kBorder, kBorderColor, kBackground,
        kBackgroundColor, kInputType, kTextFlow, kPropertyCount
    };

    struct Style {
        std::uint32_t textColor = 0;    // 0: the default style's
        std::uint32_t strokeColor = 0;  // 0: the default style's
        float size = -1;                // -1: the default style's
        float stroke = 0;
        std::int32_t bold = 0, italic = 0, underline = 0;
        std::string fontName;
    };
    struct Run {
        std::string text;
        Style style;
        float width = 0;
    };
    struct Line {
        float width = 0, height = 0;
        std::int32_t charCount = 0;
        std::vector<Run> runs;
    };
    struct Element {
        std::string text;
        std::unique_ptr<Style> style;
    };
    struct DrawItem {
        float x, y;
        const Run* run;
    };
    struct Underline {
        float x, y, width;
        std::uint32_t colour;
    };

    TextNode();
    ~TextNode() override;

    void setWidth(float v) override;
    void setHeight(float v) override;
    float getWidth() override;
    float getHeight() override;
    void measureContent(RectF& out) override;
    void applyCommand(std::int32_t commandId, const CommandArgs& args) override;
    std::int32_t drawContent(Renderer& renderer, float dx, float dy) override;
    WebGLTexture* readyTexture() override;
    float laidOutTextWidth() override;
    float laidOutTextHeight() override { return textHeight(); }

    // Command 151: one property from its value words.
    void setProperty(std::int32_t index, const CommandArgs& words);
    // Lays the text out when needed.
    void layoutText();
    // The text height: the font size for a single-line input field, else the lines'
    // heights with the line spacing between them.
    float textHeight();
    // Places the runs of the visible lines by alignment and collects the underlines.
    void positionRuns();
    // Before a redraw: places the runs, rebuilds the decorations and sets the texture area.
    // False when the field draws nothing.
    bool prepareDraw();
    // Draws the placed runs and the decorations into the node's texture.
    bool drawTexture(CanvasRenderingContext2D* canvas);

    float propertyFloat(std::int32_t index) const;
    std::int32_t propertyInt(std::int32_t index) const;
    void setPropertyFloat(std::int32_t index, float v);
    void setPropertyInt(std::int32_t index, std::int32_t v);

    // A text property's colour as 0xRRGGBBAA (-1: none, 0).
    static std::uint32_t rgba(std::int32_t c);
    // Replaces the measurer (none: the renderer's canvas); returns the previous one.
    static TextMeasurer* setMeasurer(TextMeasurer* measurer);

    float textureLeft = 0, textureTop = 0, textureRight = 0, textureBottom = 0;
    bool isTyping = false;
    bool textureReady = true;
    std::int32_t needsRedraw = -1;
    std::int32_t needsLayout = 0;
    std::string fontName = "Arial";
    std::string text;
    Style defaultStyle;
    std::unique_ptr<GraphicsNode> decorations;
    std::vector<Line> lines;
    std::vector<Element> flow;
    std::vector<DrawItem> drawItems;
    std::vector<Underline> underlines;

private:
    // The face a run is drawn, and so measured, with: its style's font (the field's where it
    // names none), weight, slant and size, the default style's where the run's are unset.
    struct Face {
        std::string font;
        bool bold, italic;
        float size;
    };
    Face faceOf(const Style& style) const;
    float measureRun(std::string_view text, const Style& style);
    int cutRun(std::string_view text, float width, const Style& style);
    void readFlow(const CommandArgs& words);
    void rebuildDecorations();
    std::int32_t firstVisibleLine();
    bool singleLineInput() const { return propertyInt(kType) == 1 && propertyInt(kMultiline) == 0; }

    std::array<std::uint32_t, kPropertyCount> properties_{};
    ObjectRef<CanvasTextureHolder> holder_;
    ObjectRef<WebGLTexture> texture_;
    // The size of the texture's picture as last prepared.
    int pictureWidth_ = 0, pictureHeight_ = 0;
};

}  // namespace nimbo
