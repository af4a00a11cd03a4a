/*
 * Wraps one face of a font file for shaping and rasterising. open() reads the file into a HarfBuzz
 * blob, builds an hb_font scaled to units per em, and takes names, weight and slant flags and
 * vertical metrics as fractions of the em. The FreeType face used for drawing is made from the
 * same blob the first time a glyph is rendered. renderGlyph() looks requests up in a per-face
 * cache keyed by glyph, 26.6 size, stroke width and style flags. On a miss it calls render() under
 * rasterMutex_, so the FreeType face is only used under that lock.
 */
#include "platform/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include <hb-ot.h>
#include <hb.h>

#include <cmath>

#include "platform/foundation/Log.h"

namespace text::detail {

namespace {

// One FreeType library for the process. Creating and destroying faces needs its lock; the
// rest of the work on a face is guarded by the face's own lock.
std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Initialised once on first use; if FreeType fails to start, the null result stays for the life of
// the process and every render returns null.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            foundation::log(foundation::LogLevel::Error, "text", "FreeType failed to start");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

std::string nameOf(hb_face_t* face, hb_ot_name_id_t id) {
    hb_language_t english = hb_language_from_string("en", -1);
    // The first call, with no buffer, only returns the length. The second writes into a buffer one
    // byte larger for the terminating NUL, and the string is trimmed to the size that call
    // reports.
    unsigned length = hb_ot_name_get_utf8(face, id, english, nullptr, nullptr);
    if (length == 0) return std::string();
    std::string name(length + 1, '\0');
    unsigned size = length + 1;
    hb_ot_name_get_utf8(face, id, english, &size, name.data());
    name.resize(size);
    return name;
}

// The OS/2 table's typographic ascender and descender (font units, the descender below 0);
// false when the face has no such table or it is too short.
bool typoAscenderAndDescender(hb_face_t* face, int& ascender, int& descender) {
    hb_blob_t* table = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
    unsigned length = 0;
    const char* data = hb_blob_get_data(table, &length);
    // sTypoAscender and sTypoDescender: big-endian 16-bit at bytes 68 and 70.
    const bool found = data && length >= 72;
    if (found) {
        // Joins two bytes big-endian and reads them as signed, so 0xFF 0x38 gives -200.
        const auto at = [&](unsigned offset) {
            return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uint8_t>(data[offset]) << 8) |
                                                              static_cast<uint8_t>(data[offset + 1])));
        };
        ascender = at(68);
        descender = at(70);
    }
    hb_blob_destroy(table);
    return found;
}

// Glyphs and coverage bytes kept per face before the cache starts over.
constexpr size_t kGlyphCacheLimit = 4096;
constexpr size_t kGlyphCacheByteLimit = 8u << 20;

}  // namespace

size_t FontFace::CacheKeyHash::operator()(const CacheKey& k) const {
    // Combines the fields in turn, multiplying the running hash by 1000003 and xoring in the next
    // field.
    size_t h = k.glyph;
    h = h * 1000003u ^ static_cast<uint32_t>(k.size64);
    h = h * 1000003u ^ static_cast<uint32_t>(k.stroke64);
    h = h * 1000003u ^ k.flags;
    return h;
}

std::shared_ptr<FontFace> FontFace::open(const std::string& path, int index) {
    if (path.empty() || index < 0) return nullptr;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob) return nullptr;
    // An index past the file's face count, or a face with no glyphs, gives null, with every
    // HarfBuzz object made so far released.
    if (static_cast<int>(hb_face_count(blob)) <= index) {
        hb_blob_destroy(blob);
        return nullptr;
    }
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index));
    if (hb_face_get_glyph_count(face) == 0) {
        hb_face_destroy(face);
        hb_blob_destroy(blob);
        return nullptr;
    }
    std::shared_ptr<FontFace> result(new FontFace());
    result->path_ = path;
    result->index_ = index;
    result->blob_ = blob;
    result->unitsPerEm_ = static_cast<int>(hb_face_get_upem(face));
    // A face that reports no units per em is treated as 1000.
    if (result->unitsPerEm_ <= 0) result->unitsPerEm_ = 1000;
    result->hbFont_ = hb_font_create(face);
    // At a scale equal to units per em, extents come back in font units, so dividing by upem below
    // gives fractions of an em.
    hb_font_set_scale(result->hbFont_, result->unitsPerEm_, result->unitsPerEm_);

    result->familyName_ = nameOf(face, HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY);
    if (result->familyName_.empty()) result->familyName_ = nameOf(face, HB_OT_NAME_ID_FONT_FAMILY);
    result->postScriptName_ = nameOf(face, HB_OT_NAME_ID_POSTSCRIPT_NAME);
    // Bold means a weight of 600 or more; italic means an italic value past 0.5 or any nonzero
    // slant angle.
    result->bold_ = hb_style_get_value(result->hbFont_, HB_STYLE_TAG_WEIGHT) >= 600;
    result->italic_ = hb_style_get_value(result->hbFont_, HB_STYLE_TAG_ITALIC) > 0.5f ||
                      hb_style_get_value(result->hbFont_, HB_STYLE_TAG_SLANT_ANGLE) != 0;

    hb_font_extents_t extents{};
    hb_font_get_h_extents(result->hbFont_, &extents);
    const float upem = static_cast<float>(result->unitsPerEm_);
    result->ascent_ = static_cast<float>(extents.ascender) / upem;
    // HarfBuzz's descender is negative below the baseline, so it is negated to keep descent
    // positive; a negative line gap counts as 0.
    result->descent_ = static_cast<float>(-extents.descender) / upem;
    result->leading_ = std::max(0.0f, static_cast<float>(extents.line_gap) / upem);
    int typoAscender = 0, typoDescender = 0;
    // The em split prefers the OS/2 typographic ascender's share of ascender minus descender:
    // ascender 800 and descender -200 give 0.8. Otherwise the ascent's share of ascent plus
    // descent is used; if neither applies, emAscent keeps its initial value.
    if (typoAscenderAndDescender(face, typoAscender, typoDescender) && typoAscender >= 0 && typoDescender <= 0 &&
        typoAscender - typoDescender > 0) {
        result->emAscent_ = static_cast<float>(typoAscender) / static_cast<float>(typoAscender - typoDescender);
    } else if (result->ascent_ >= 0 && result->descent_ >= 0 && result->ascent_ + result->descent_ > 0) {
        result->emAscent_ = result->ascent_ / (result->ascent_ + result->descent_);
    }

    hb_font_make_immutable(result->hbFont_);
    hb_face_destroy(face);  // the font holds its own reference
    return result;
}

FontFace::~FontFace() {
    if (ftFace_) {
        // The FreeType face reads from the blob's memory, so it is freed, under the library lock,
        // before the blob is destroyed.
        std::lock_guard<std::mutex> lock(libraryMutex());
        FT_Done_Face(ftFace_);
    }
    if (hbFont_) hb_font_destroy(hbFont_);
    if (blob_) hb_blob_destroy(blob_);
}

uint32_t FontFace::glyphFor(char32_t codepoint) const {
    hb_codepoint_t glyph = 0;
    // 0 is returned for a codepoint the face does not map, which is also the index of the
    // missing-glyph glyph.
    if (!hb_font_get_nominal_glyph(hbFont_, codepoint, &glyph)) return 0;
    return glyph;
}

std::shared_ptr<const GlyphImage> FontFace::renderGlyph(const GlyphRequest& request) const {
    // Sizes go into the key in 26.6 fixed point, so 12.5 pixels becomes 800; stroke width counts
    // only when stroking. Flag bits: 1 stroke, 2 bold, 4 italic, 8 and 16 the subpixel step, 32
    // heavy, 64 light hinting.
    CacheKey key{request.glyph, static_cast<int32_t>(std::lround(request.pixelSize * 64)),
                 request.stroke ? static_cast<int32_t>(std::lround(request.strokeWidth * 64)) : 0,
                 static_cast<uint8_t>((request.stroke ? 1 : 0) | (request.bold ? 2 : 0) |
                                      (request.italic ? 4 : 0) | ((request.subpixelX & 3) << 3) |
                                      (request.heavy ? 32 : 0) | (request.lightHinting ? 64 : 0))};
    std::lock_guard<std::mutex> lock(rasterMutex_);
    auto found = glyphCache_.find(key);
    if (found != glyphCache_.end()) return found->second;
    std::shared_ptr<const GlyphImage> image = render(request);
    const size_t bytes = image ? image->pixels.size() : 0;
    // Nothing is evicted one by one: the whole cache is dropped once it holds 4096 glyphs or the
    // new image would take it past 8 MiB. Images already returned stay alive through their shared
    // pointers, and null results are cached at zero bytes, so a failing glyph is not rendered
    // again.
    if (glyphCache_.size() >= kGlyphCacheLimit || glyphCacheBytes_ + bytes > kGlyphCacheByteLimit) {
        glyphCache_.clear();
        glyphCacheBytes_ = 0;
    }
    glyphCache_.emplace(key, image);
    glyphCacheBytes_ += bytes;
    return image;
}

// Called with rasterMutex_ held.
std::shared_ptr<GlyphImage> FontFace::render(const GlyphRequest& request) const {
    FT_Library lib = library();
    if (!lib) return nullptr;
    // The FreeType face is built from the blob's memory without reading the file again; on failure
    // ftFace_ stays null and the next render tries again.
    if (!ftFace_) {
        std::lock_guard<std::mutex> lock(libraryMutex());
        const auto* data = static_cast<const FT_Byte*>(static_cast<const void*>(hb_blob_get_data(blob_, nullptr)));
        if (FT_New_Memory_Face(lib, data, static_cast<FT_Long>(hb_blob_get_length(blob_)), index_, &ftFace_) != 0) {
            ftFace_ = nullptr;
            return nullptr;
        }
    }
    const FT_F26Dot6 size64 = static_cast<FT_F26Dot6>(std::lround(request.pixelSize * 64));
    if (size64 <= 0) return nullptr;
    // At 72 dpi a point equals a pixel, so the 26.6 pixel size is passed as the character height.
    if (FT_Set_Char_Size(ftFace_, 0, size64, 72, 72) != 0) return nullptr;
    const FT_Int32 hinting = request.lightHinting ? FT_LOAD_TARGET_LIGHT : FT_LOAD_NO_HINTING;
    // FT_LOAD_NO_BITMAP skips embedded bitmaps so the glyph comes as an outline that can be
    // emboldened, sheared and stroked; any other format gives null.
    if (FT_Load_Glyph(ftFace_, request.glyph, hinting | FT_LOAD_NO_BITMAP) != 0) return nullptr;
    if (ftFace_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;

    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(ftFace_->glyph, &glyph) != 0) return nullptr;
    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    if (request.bold) {
        // Widens the outline to the right and upwards, as the advance grows by the same.
        const FT_Pos strength = static_cast<FT_Pos>(std::lround(size64 * kBoldStrength * (request.heavy ? 2 : 1)));
        FT_Outline_EmboldenXY(outline, strength, strength);
    }
    if (request.italic) {
        // In 16.16 fixed point 0x10000 is 1, so each x moves by kItalicShear times its y, leaving
        // the baseline in place.
        FT_Matrix shear{0x10000, static_cast<FT_Fixed>(std::lround(kItalicShear * 0x10000)), 0, 0x10000};
        FT_Outline_Transform(outline, &shear);
    }
    // A subpixel step is 16 in 26.6 units, a quarter pixel, so steps 0 to 3 shift the outline by
    // 0, 0.25, 0.5 or 0.75 pixels.
    if (request.subpixelX) FT_Outline_Translate(outline, (request.subpixelX & 3) * 16, 0);
    if (request.stroke && request.strokeWidth > 0) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(lib, &stroker) == 0) {
            // The radius is half the width in 26.6 units (strokeWidth × 64 / 2). The stroked glyph
            // replaces the original, which FT_Glyph_Stroke destroys; if no stroker can be made,
            // the glyph is drawn unstroked.
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(request.strokeWidth * 32)),
                           FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            FT_Glyph_Stroke(&glyph, stroker, 1);
            FT_Stroker_Done(stroker);
        }
    }
    auto image = std::make_shared<GlyphImage>();
    // The conversion also replaces glyph in place. A glyph that fails to convert, is not 8-bit
    // gray or is empty comes back as an image of width and height 0 rather than null.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.width > 0 && bitmap.rows > 0) {
            image->left = bitmapGlyph->left;
            image->top = bitmapGlyph->top;
            image->width = static_cast<int>(bitmap.width);
            image->height = static_cast<int>(bitmap.rows);
            image->pixels.resize(static_cast<size_t>(image->width) * image->height);
            for (int row = 0; row < image->height; ++row) {
                // A negative pitch means rows are stored bottom-up, so row r is read from the
                // mirrored row, giving top-down pixels packed width to a row.
                const unsigned char* src = bitmap.pitch >= 0
                                               ? bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch
                                               : bitmap.buffer + static_cast<ptrdiff_t>(image->height - 1 - row) *
                                                                     -bitmap.pitch;
                std::copy(src, src + image->width, image->pixels.begin() + static_cast<ptrdiff_t>(row) * image->width);
            }
        }
    }
    // Frees whichever glyph object glyph now holds: outline, stroked or bitmap.
    FT_Done_Glyph(glyph);
    return image;
}

}  // namespace text::detail
