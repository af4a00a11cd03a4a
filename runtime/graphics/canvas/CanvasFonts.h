#pragma once
// Canvas text: the process-wide registry of the fonts that canvases measure and draw with
// (one cached font per family, size, stroke width and style, never evicted until
// releaseAll), the custom fonts loaded from font files, the family-name mapping of common
// Chinese and CSS names, and the one pixel store and the small ring of GL textures through
// which every text command is rasterised and drawn during a flush. Fonts come from platform/text.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text/Font.h"
#include "runtime/graphics/gl/GLApi.h"
#include "runtime/graphics/path/PathTypes.h"

namespace nimbo {

// Text codes of the canvas's textBaseline and textAlign (names compared case-sensitively).
enum TextBaselineCode : int { kBaselineAlphabetic = 0, kBaselineTop = 1, kBaselineHanging = 2, kBaselineMiddle = 3,
                              kBaselineIdeographic = 4, kBaselineBottom = 5 };
enum TextAlignCode : int { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };
int textBaselineCode(const std::string& name);  // unknown names: middle
int textAlignCode(const std::string& name);     // unknown names: left

// Font sizes whose magnitude is below this measure 0 and draw nothing.
constexpr float kMinFontSize = 1.1920929e-7f;

struct FontKey {
    float size = 0;         // device units: canvas font size × text scale
    float strokeWidth = 0;  // device units; 0 for measuring
    std::string family;     // after the family mapping
    bool bold = false;
    bool italic = false;

    float hashValue() const {
        return size * 1000000.0f + strokeWidth * 1000.0f + (bold ? 2.0f : 0.0f) + (italic ? 1.0f : 0.0f);
    }
    bool operator==(const FontKey& o) const {
        return size == o.size && strokeWidth == o.strokeWidth && family == o.family && bold == o.bold &&
               italic == o.italic;
    }
};

struct FontKeyHash {
    std::size_t operator()(const FontKey& key) const;
};

// A font file loaded as a custom font; registered with the font registry while it lives.
struct CustomFont {
    std::string path;
    std::string postScriptName;
    int refCount = 1;
};

// One font at one key.
struct CanvasFont {
    float size = 0;
    float strokeWidth = 0;
    CustomFont* customFont = nullptr;
    text::Font font;
    std::string familyName;  // as the font reports it
    float height = 0, ascent = 0, descent = 0;
    bool bold = false, italic = false;
};

// The font settings of one canvas: the resolved family (a family name or a font file path)
// and the last value given to nativeSetFontPath.
struct CanvasTextStyle {
    std::string family;
    std::string fontPath;
};

// The shared pixel store of rasterised lines: premultiplied RGBA, row 0 at the top.
struct TextBitmap {
    std::vector<std::uint8_t> pixels;  // grows, never shrinks
    int width = 0;
    int height = 0;
    bool hasPixels = false;
    float ascent = 0;  // the line's ascent in pixels; the baseline lies ascent + stroke / 2 below the top
};

// One queued fillText or strokeText; drawn (and deleted) by the path renderer's flush.
class CanvasTextCommand : public TextCommand {
public:
    void draw() override;

    std::shared_ptr<CanvasFont> font;
    std::uint32_t colour = 0;  // 0x00RRGGBB
    float x = 0, y = 0;
    std::string text;
    bool stroke = false;
    float transform[6] = {1, 0, 0, 1, 0, 0};
    int textAlign = kAlignLeft;
    int textBaseline = kBaselineAlphabetic;
    float textScale = 1;
};

class CanvasFonts {
public:
    static CanvasFonts& shared();

    // The family used for a requested one (the mapping of common Chinese and CSS names).
    static std::string mapFamily(const std::string& family);

    // The cached font of the key (its family mapped first), made on a miss.
    std::shared_ptr<CanvasFont> font(FontKey key);

    // The advance width of one line; 0 for text that is not valid UTF-8.
    float measure(const CanvasFont& font, const std::string& text);
    // −1 when the whole text fits in maxWidth, else the UTF-8 byte length of the longest
    // prefix of whole characters (composed sequences) that fits.
    int fitTextLength(const CanvasFont& font, const std::string& text, float maxWidth);

    // Rasterises one line into the shared bitmap with the colour (0x00RRGGBB) at alpha 1,
    // padded by the font's stroke width; 0 × 0 for empty text.
    const TextBitmap& rasterize(const CanvasFont& font, const std::string& text, std::uint32_t colour, bool stroke);
    // Uploads the command's line into the text texture and draws it as a transformed quad.
    void drawTextCommand(const CanvasTextCommand& command);

    // Copies a font file out of a loaded package and loads it as a custom font: the JSON
    // text {"name": PostScript name, "path": disk path}, both empty when there is no font.
    std::string gameLoadFont(const std::string& path);

    // Forgets every font and custom font and deletes the text texture (player stop).
    void releaseAll();

    std::size_t cachedFontCount() const { return fontCache_.size(); }
    std::size_t customFontCount() const { return customFonts_.size(); }
    const TextBitmap& bitmap() const { return bitmap_; }
    // The texture of the last text drawn.
    GLuint textTexture() const { return textTexture_; }
    // Text textures used in turn (linear filtering, clamp-to-edge), made on first use.
    static constexpr int kTextTextureCount = 16;

private:
    CanvasFonts() = default;
    // The file a family names, or empty when it names no existing file.
    static std::string fontFilePath(const std::string& family);
    CustomFont* customFont(const std::string& path);
    void releaseCustomFont(CustomFont* font);

    std::unordered_map<FontKey, std::shared_ptr<CanvasFont>, FontKeyHash> fontCache_;
    std::unordered_map<std::string, CustomFont*> customFonts_;
    GLuint textTextures_[kTextTextureCount] = {};
    int nextTexture_ = 0;
    GLuint textTexture_ = 0;
    TextBitmap bitmap_;
};

}  // namespace nimbo
