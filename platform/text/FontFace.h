#pragma once
// One face of one font file (internal to platform/text). Shaping and glyph look-ups go
// through an immutable HarfBuzz font and need no lock; rasterising goes through a FreeType
// face behind the face's own lock, with a bounded cache of rendered glyphs.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct hb_blob_t;
struct hb_font_t;
struct FT_FaceRec_;

namespace text::detail {

// A rendered glyph: coverage rows, top row first; left and top place the image's top-left
// pixel relative to the glyph origin (top grows upwards).
struct GlyphImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

struct GlyphRequest {
    uint32_t glyph = 0;
    float pixelSize = 0;    // em size in pixels
    float strokeWidth = 0;  // in pixels; > 0 with stroke
    bool stroke = false;
    bool bold = false;      // embolden the outline
    bool heavy = false;     // with bold: twice as far
    bool italic = false;    // slant the outline
    int subpixelX = 0;      // quarter pixels, 0..3
    bool lightHinting = false;  // fit the outline to whole pixel rows only (its widths kept)
};

class FontFace {
public:
    // Opens face `index` of the file; null when the file is missing or holds no such face.
    static std::shared_ptr<FontFace> open(const std::string& path, int index);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return path_; }
    int index() const { return index_; }
    const std::string& familyName() const { return familyName_; }
    const std::string& postScriptName() const { return postScriptName_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }
    int unitsPerEm() const { return unitsPerEm_; }
    // Per em: multiply by the size.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float leading() const { return leading_; }
    // The em box about the baseline, per em (the two make 1): the typographic ascender and
    // descender in their proportion, or the ascent and descent where the face has none.
    float emAscent() const { return emAscent_; }
    float emDescent() const { return 1 - emAscent_; }

    // 0 when the face has no glyph for the character.
    uint32_t glyphFor(char32_t codepoint) const;
    // Scaled to units per em; immutable, safe to share between threads.
    hb_font_t* hbFont() const { return hbFont_; }

    // The rendered glyph, from the cache or made now; null when it has no outline.
    std::shared_ptr<const GlyphImage> renderGlyph(const GlyphRequest& request) const;

    // How far synthetic emboldening widens a glyph, per em.
    static constexpr float kBoldStrength = 1.0f / 24.0f;
    // The shear of synthetic italics: tan 10 degrees.
    static constexpr float kItalicShear = 0.17632698f;

private:
    FontFace() = default;
    std::shared_ptr<GlyphImage> render(const GlyphRequest& request) const;

    std::string path_;
    int index_ = 0;
    std::string familyName_;
    std::string postScriptName_;
    bool bold_ = false;
    bool italic_ = false;
    int unitsPerEm_ = 1000;
    float ascent_ = 0, descent_ = 0, leading_ = 0;
    float emAscent_ = 0.8f;
    hb_blob_t* blob_ = nullptr;
    hb_font_t* hbFont_ = nullptr;

    mutable std::mutex rasterMutex_;
    mutable FT_FaceRec_* ftFace_ = nullptr;
    struct CacheKey {
        uint32_t glyph;
        int32_t size64, stroke64;  // 26.6 fixed point
        uint8_t flags;             // stroke, bold, italic, subpixel x, heavy, light hinting
        bool operator==(const CacheKey&) const = default;
    };
    struct CacheKeyHash {
        size_t operator()(const CacheKey& k) const;
    };
    mutable std::unordered_map<CacheKey, std::shared_ptr<const GlyphImage>, CacheKeyHash> glyphCache_;
    mutable size_t glyphCacheBytes_ = 0;
};

}  // namespace text::detail
