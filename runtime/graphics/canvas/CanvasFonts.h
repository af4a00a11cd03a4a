#pragma once
// Canvas text: the process-wide registry of the fonts that canvases measure and draw with
// (one cached font per family, size, stroke width and style, a bounded number of them until
// releaseAll), the custom fonts loaded from font files, the family-name mapping of common
// Chinese and CSS names, and the text atlas: each line of text that a frame draws is
// rasterised once into a shared GL texture and drawn from there for as long as it keeps
// being drawn, so that a frame's texts cost no uploads between its draws. Fonts come from
// platform/text. Main thread only.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/text/Font.h"
#include "runtime/graphics/gl/GLApi.h"
#include "runtime/graphics/path/PathTypes.h"

namespace nimbo {

// Text codes of the canvas's textBaseline and textAlign (names compared case-sensitively).
// kBaselineLineMiddle, which no name gives, centres the font's line box (its ascent and
// descent) on the text's y: the native renderer lays out its text lines so.
enum TextBaselineCode : int { kBaselineAlphabetic = 0, kBaselineTop = 1, kBaselineHanging = 2, kBaselineMiddle = 3,
                              kBaselineIdeographic = 4, kBaselineBottom = 5, kBaselineLineMiddle = 6 };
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

// One font at one key (a custom font's reference is the cache's: it lets go of it when it
// forgets the font).
struct CanvasFont {
    std::uint64_t serial = 0;  // tells fonts apart for the text atlas, never reused
    float size = 0;
    float strokeWidth = 0;
    CustomFont* customFont = nullptr;
    text::Font font;
    std::string familyName;  // as the font reports it
    float height = 0, ascent = 0, descent = 0;
    // The em box about the baseline (the two make the size), where the "top", "middle" and
    // "bottom" baselines lie.
    float emAscent = 0, emDescent = 0;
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
    float ascent = 0;    // the line's ascent in pixels
    int baseline = 0;    // the rows from the top down to the baseline
    float penX = 0;      // where the text starts, in pixels from the left edge
    bool windowed = false;  // only a stretch of a line wider than a texture
};

// A stretch of a line's bitmap, in pixels from the left edge of the whole line's bitmap: the
// part that shows of a line wider than a texture.
struct LineWindow {
    int from = 0, to = 0;
};

// One queued fillText or strokeText; drawn (and deleted) by the path renderer's flush.
class CanvasTextCommand : public TextCommand {
public:
    bool prepare(TexturedQuad& quad) override;

    std::shared_ptr<CanvasFont> font;
    std::uint32_t colour = 0;  // 0x00RRGGBB
    float x = 0, y = 0;
    std::string text;
    bool stroke = false;
    float transform[6] = {1, 0, 0, 1, 0, 0};
    int textAlign = kAlignLeft;
    int textBaseline = kBaselineAlphabetic;
    float textScale = 1;
    // The line is condensed along itself to this width (canvas units) when wider.
    float maxWidth = std::numeric_limits<float>::infinity();
    // The canvas's size in the units the transform maps to: a line wider than a texture draws
    // the part of it that lies there.
    float viewWidth = 0, viewHeight = 0;
};

class CanvasFonts {
public:
    static CanvasFonts& shared();

    // The family used for a requested one: the mapping of common Chinese names, and of the
    // generic CSS families and the common web fonts to the installed faces made to their
    // metrics, which browsers on this system draw them with.
    static std::string mapFamily(const std::string& family);
    // The family a CSS font-family list draws with, as a browser picks it: the first name in
    // the list (spaces and quotes trimmed, then mapped) that has a face, of its first 16; the
    // first name when none has. A font file's path stands alone, not in a list.
    std::string chooseFamily(const std::string& list);

    // The cached font of the key (its family mapped first), made on a miss.
    std::shared_ptr<CanvasFont> font(FontKey key);

    // The advance width of one line; 0 for text that is not valid UTF-8. Here and when a line
    // is drawn, white-space controls and the line and paragraph separators are spaces.
    float measure(const CanvasFont& font, const std::string& text);
    // −1 when the whole text fits in maxWidth, else the UTF-8 byte length of the longest
    // prefix of whole characters (composed sequences) that fits.
    int fitTextLength(const CanvasFont& font, const std::string& text, float maxWidth);

    // Rasterises one line into the shared bitmap with the colour (0x00RRGGBB) at alpha 1,
    // padded by the font's stroke width, its glyphs fitted to whole pixel rows; 0 × 0 for
    // empty text. The text starts `quarter` quarters of a pixel right of a whole pixel. A line
    // wider than a texture is rasterised only within the window (at most a texture's width
    // of it), and without one not at all.
    const TextBitmap& rasterize(const CanvasFont& font, const std::string& text, std::uint32_t colour, bool stroke,
                                int quarter = 0, const LineWindow* window = nullptr);
    // The command's line as a quad of the text atlas, rasterised into the atlas when it is
    // not there yet; false when the line shows nothing or finds no room.
    bool prepareText(const CanvasTextCommand& command, TexturedQuad& quad);

    // Copies a font file out of a loaded package and loads it as a custom font: the JSON
    // text {"name": PostScript name, "path": disk path}, both empty when there is no font.
    std::string gameLoadFont(const std::string& path);

    // Forgets every font and custom font and deletes the text texture (player stop).
    void releaseAll();

    std::size_t cachedFontCount() const { return fontCache_.size(); }
    // The most fonts the cache keeps.
    static constexpr std::size_t kMaxCachedFonts = 1024;
    std::size_t customFontCount() const { return customFonts_.size(); }
    const TextBitmap& bitmap() const { return bitmap_; }
    std::size_t atlasPageCount() const { return atlasPages_.size(); }
    std::size_t atlasLineCount() const { return atlasLines_.size(); }
    // The atlas's pages: square textures of this size (larger for a line that needs more),
    // at most this many while their lines are drawn in turn; the page drawn from least
    // recently is emptied for new lines.
    static constexpr int kAtlasPageSize = 1024;
    static constexpr std::size_t kMaxAtlasPages = 4;

private:
    CanvasFonts() = default;
    // The file a family names, or empty when it names no existing file.
    static std::string fontFilePath(const std::string& family);
    CustomFont* customFont(const std::string& path);
    void releaseCustomFont(CustomFont* font);

    // A rasterised line in the atlas: its page and its pixels' place there, inside a
    // transparent border of one pixel (which linear filtering reads at the quad's edges).
    struct AtlasLine {
        std::size_t page = 0;
        int x = 0, y = 0, width = 0, height = 0;
        int baseline = 0;
        float penX = 0;
    };
    // A page is filled shelf by shelf, left to right.
    struct AtlasPage {
        GLuint texture = 0;
        int width = 0, height = 0;
        int shelfY = 0, shelfHeight = 0, cursorX = 0;
        unsigned lastUsed = 0;  // the path flush that last drew from it
    };
    // Room for a w × h box (border included): in a page with space, in a new page, or in the
    // least recently used page, emptied, that this flush has not drawn from.
    bool placeInAtlas(int w, int h, AtlasLine& line);
    static bool placeOnPage(AtlasPage& page, int w, int h, AtlasLine& line);
    void emptyPage(std::size_t index, int w, int h);
    // The bitmap, with its border, into the line's place.
    void uploadLine(const AtlasLine& line, const TextBitmap& bitmap);
    // How far below the text's y its alphabetic baseline lies (in canvas units, for a font
    // made at `scale` times the canvas's size) for the textBaseline code, as the web places
    // it: "top" and "bottom" at the em box's edges, "middle" at its middle, "hanging" at 80%
    // of the ascent, "ideographic" at the descent; the line box's middle for
    // kBaselineLineMiddle.
    static float baselineShift(const CanvasFont& font, float scale, int textBaseline);
    // The stretch of the command's line that its canvas shows, in pixels of the line's bitmap
    // whose pen lies at `penPixel`, in steps of kWindowStep; false under a transform that
    // shows none of it.
    static bool visibleWindow(const CanvasTextCommand& command, float penX, float across, float penPixel,
                              LineWindow& window);
    static constexpr int kWindowStep = 256;
    // measure's advance of a line, remembered for the texts that centred and right-aligned
    // lines draw again frame after frame.
    float lineAdvance(const CanvasFont& font, const std::string& text);
    static constexpr std::size_t kMaxAdvances = 4096;

    std::unordered_map<FontKey, std::shared_ptr<CanvasFont>, FontKeyHash> fontCache_;
    std::unordered_map<std::string, CustomFont*> customFonts_;
    std::unordered_map<std::string, std::string> chosenFamilies_;  // list -> family
    std::uint64_t nextFontSerial_ = 0;
    TextBitmap bitmap_;
    // Lines keyed by font serial, colour, fill or stroke, quarter pixel and text.
    std::unordered_map<std::string, AtlasLine> atlasLines_;
    std::unordered_map<std::string, float> advances_;  // font serial and text -> advance
    // The atlas keys of lines found wider than a texture, which are kept by their windows.
    std::unordered_set<std::string> wideLines_;
    static constexpr std::size_t kMaxWideLines = 64;
    std::vector<AtlasPage> atlasPages_;
    std::vector<std::uint8_t> uploadPixels_;
};

}  // namespace nimbo
