#include "runtime/graphics/canvas/CanvasFonts.h"

#include <GLES2/gl2.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Utf16.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/GlyphRasterizer.h"
#include "platform/text/TextShaper.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/path/GLPathBackend.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"

namespace nimbo {

namespace {

bool equalsIgnoringAsciiCase(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The hanging baseline's height above the alphabetic one, as a share of the ascent.
constexpr float kHangingBaseline = 0.8f;
// How much heavier the edges of white text are drawn than its coverage (see rasterize).
constexpr double kLightTextWeight = 0.14;

void mapPoint(const float t[6], float x, float y, float* out) {
    out[0] = t[0] * x + t[2] * y + t[4];
    out[1] = t[1] * x + t[3] * y + t[5];
}

// The text as the web's canvas measures and draws it: a canvas line never breaks, so the
// white-space controls (tab, line feed, vertical tab, form feed, carriage return) and the line
// and paragraph separators (U+2028, U+2029) are spaces.
std::string canvasLineText(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '\t' && c <= '\r') {
            line += ' ';
        } else if (c == '\xE2' && text.size() - i >= 3 && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            line += ' ';
            i += 2;
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace

int textBaselineCode(const std::string& name) {
    if (name == "alphabetic") return kBaselineAlphabetic;
    if (name == "top") return kBaselineTop;
    if (name == "hanging") return kBaselineHanging;
    if (name == "middle") return kBaselineMiddle;
    if (name == "ideographic") return kBaselineIdeographic;
    if (name == "bottom") return kBaselineBottom;
    return kBaselineMiddle;
}

int textAlignCode(const std::string& name) {
    if (name == "center") return kAlignCenter;
    // Text runs left to right: its end is on the right.
    if (name == "right" || name == "end") return kAlignRight;
    return kAlignLeft;
}

std::size_t FontKeyHash::operator()(const FontKey& key) const {
    float h = key.hashValue();
    if (!(h >= 0.0f) || h >= 4294967295.0f) return 0;
    return static_cast<std::size_t>(static_cast<std::uint32_t>(h));
}

bool CanvasTextCommand::prepare(TexturedQuad& quad) { return CanvasFonts::shared().prepareText(*this, quad); }

CanvasFonts& CanvasFonts::shared() {
    static CanvasFonts* fonts = [] {
        auto* f = new CanvasFonts();
        f->fontCache_.max_load_factor(1.0f);
        f->customFonts_.max_load_factor(1.0f);
        return f;
    }();
    return *fonts;
}

std::string CanvasFonts::mapFamily(const std::string& family) {
    struct Mapping {
        const char* name;
        bool anyCase;
        const char* used;
    };
    static const Mapping kMappings[] = {
        {"宋体", false, "Songti SC"},
        {"simsun", true, "Songti SC"},
        {"\\5b8b\\4f53", true, "Songti SC"},
        {"黑体", false, "PingFang SC"},
        {"微软雅黑", false, "PingFang SC"},
        {"ms mingliu", true, "Songti TC"},
        {"微軟新細明體", false, "Songti TC"},
        {"微軟正黑體", false, "PingFang TC"},
        {"microsoft jhenghei", true, "PingFang TC"},
        {"sans-serif", true, "Liberation Sans"},
        {"arial", true, "Liberation Sans"},
        {"helvetica", true, "Liberation Sans"},
        {"serif", true, "Liberation Serif"},
        {"times new roman", true, "Liberation Serif"},
        {"times", true, "Liberation Serif"},
        {"monospace", true, "Liberation Mono"},
        {"courier new", true, "Liberation Mono"},
        {"courier", true, "Liberation Mono"},
    };
    for (const Mapping& m : kMappings) {
        bool match = m.anyCase ? equalsIgnoringAsciiCase(family, m.name) : family == m.name;
        if (match) return m.used;
    }
    return family;
}

std::string CanvasFonts::chooseFamily(const std::string& list) {
    auto found = chosenFamilies_.find(list);
    if (found != chosenFamilies_.end()) return found->second;
    std::string chosen;
    if (!fontFilePath(list).empty()) {
        chosen = list;
    } else {
        // A list of more names than any page needs is looked at up to this many, each
        // name costing the system a lookup.
        constexpr int kMostNames = 16;
        int names = 0;
        std::string first;
        std::size_t start = 0;
        while (start <= list.size() && chosen.empty() && names < kMostNames) {
            std::size_t end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            std::size_t a = list.find_first_not_of(" \t\n\r\f", start);
            std::size_t b = list.find_last_not_of(" \t\n\r\f", end == 0 ? 0 : end - 1);
            if (a != std::string::npos && a < end && b != std::string::npos && b >= a) {
                std::string name = list.substr(a, b - a + 1);
                if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
                    name = name.substr(1, name.size() - 2);
                name = mapFamily(name);
                if (!name.empty()) {
                    ++names;
                    if (first.empty()) first = name;
                    if (text::FontRegistry::shared().hasFamily(name)) chosen = name;
                }
            }
            start = end + 1;
        }
        if (chosen.empty()) chosen = first.empty() ? list : first;
    }
    // Lists come from scripts: the cache keeps short ones and starts over rather than grow
    // without end.
    if (list.size() > 256) return chosen;
    if (chosenFamilies_.size() >= 1024) chosenFamilies_.clear();
    chosenFamilies_.emplace(list, chosen);
    return chosen;
}

std::string CanvasFonts::fontFilePath(const std::string& family) {
    if (family.empty() || !FileUtils::shared().isFileExist(family)) return {};
    if (family[0] == '/') return family;
    return foundation::Bundle::mainBundle().resourcePath() + "/" + family;
}

CustomFont* CanvasFonts::customFont(const std::string& path) {
    auto found = customFonts_.find(path);
    if (found != customFonts_.end()) {
        ++found->second->refCount;
        return found->second;
    }
    std::string name = text::FontRegistry::shared().registerFontFile(path);
    // A new family may now be the first of a list that has a face.
    chosenFamilies_.clear();
    if (name.empty()) {
        Log::print(Log::Error, "Failed to load font: %s", path.c_str());
        return nullptr;
    }
    auto* font = new CustomFont{path, name, 1};
    customFonts_.emplace(path, font);
    // The map's own reference and the caller's.
    ++font->refCount;
    return font;
}

void CanvasFonts::releaseCustomFont(CustomFont* font) {
    if (!font || --font->refCount > 0) return;
    text::FontRegistry::shared().unregisterFontFile(font->path);
    chosenFamilies_.clear();
    delete font;
}

std::shared_ptr<CanvasFont> CanvasFonts::font(FontKey key) {
    key.family = chooseFamily(key.family);
    auto found = fontCache_.find(key);
    if (found != fontCache_.end()) return found->second;
    // Sizes come from pages (a size or a scale animated frame by frame asks for a new font
    // every frame): the cache starts over rather than grow without end. Queued texts keep
    // their fonts.
    if (fontCache_.size() >= kMaxCachedFonts) {
        for (const auto& entry : fontCache_) releaseCustomFont(entry.second->customFont);
        fontCache_.clear();
    }

    auto font = std::make_shared<CanvasFont>();
    font->serial = ++nextFontSerial_;
    font->size = key.size;
    font->strokeWidth = key.strokeWidth;
    font->bold = key.bold;
    font->italic = key.italic;
    text::FontDescriptor descriptor{key.family, key.size, key.bold ? text::FontWeight::Bold : text::FontWeight::Regular,
                                    key.italic};
    std::string path = fontFilePath(key.family);
    if (!path.empty()) {
        font->customFont = customFont(path);
        // A file that is no font falls back to the registry's choice for the name.
        if (font->customFont) descriptor.family = path;
    }
    font->font = text::FontRegistry::shared().font(descriptor);
    font->familyName = font->font.familyName();
    text::FontMetrics metrics = font->font.metrics();
    font->ascent = metrics.ascent;
    font->descent = metrics.descent;
    font->height = metrics.ascent + metrics.descent;
    font->emAscent = metrics.emAscent;
    font->emDescent = metrics.emDescent;
    fontCache_.emplace(std::move(key), font);
    return font;
}

float CanvasFonts::measure(const CanvasFont& font, const std::string& text) {
    if (text.empty() || !foundation::utf16::isValidUtf8(text)) return 0;
    return text::textAdvance(font.font, canvasLineText(text));
}

int CanvasFonts::fitTextLength(const CanvasFont& font, const std::string& text, float maxWidth) {
    namespace u = foundation::utf16;
    const std::string valid = u::toValidUtf8(text);
    const float whole = measure(font, valid);
    if (maxWidth >= whole) return -1;
    const std::size_t n = u::length(valid);
    if (n <= 1) return 0;
    auto width = [&](std::size_t units) { return measure(font, u::substringTo(valid, units)); };
    auto sequenceStart = [&](std::size_t index) { return u::rangeOfComposedCharacterSequenceAtIndex(valid, index); };

    std::size_t guess = static_cast<std::size_t>(std::max(0.0f, maxWidth / whole * static_cast<float>(n)));
    guess = std::clamp<std::size_t>(guess, 1, n - 1);
    std::size_t e = sequenceStart(guess).location;
    std::size_t low, high;
    const float prefixWidth = width(e);
    if (maxWidth >= prefixWidth) {
        if (maxWidth - prefixWidth < 1) return static_cast<int>(u::substringTo(valid, e).size());
        low = e;
        high = n;
    } else {
        low = 0;
        high = e;
    }
    while (low < high) {
        foundation::TextRange r = sequenceStart((low + high) / 2);
        std::size_t l = r.location == low ? r.end() : r.location;
        if (l >= high) break;
        float w = width(l);
        if (maxWidth >= w) {
            low = l;
            if (maxWidth - w < 1) break;
        } else {
            high = l;
        }
    }
    return static_cast<int>(u::substringTo(valid, low).size());
}

const TextBitmap& CanvasFonts::rasterize(const CanvasFont& font, const std::string& text, std::uint32_t colour,
                                         bool stroke, int quarter, const LineWindow* window) {
    bitmap_.width = 0;
    bitmap_.height = 0;
    bitmap_.hasPixels = true;
    bitmap_.ascent = 0;
    bitmap_.baseline = 0;
    bitmap_.penX = 0;
    bitmap_.windowed = false;
    if (text.empty()) return bitmap_;
    // A line taller than a texture cannot be placed in the atlas and is not drawn. It is
    // refused before its glyphs are rasterised: at a size or stroke a page can set at will,
    // that could take gigabytes (and a minute under the sanitizers).
    const GLint side = GLContext::largestTextureSide();
    const float limit = side > 0 ? static_cast<float>(side) : 16384.0f;
    if (!(std::fabs(font.size) + font.strokeWidth <= limit)) return bitmap_;
    text::ShapedRun run = text::shapeText(font.font, canvasLineText(text));
    if (run.glyphs.empty() || !std::isfinite(run.width)) return bitmap_;
    text::RasterOptions options;
    options.stroke = stroke;
    options.strokeWidth = font.strokeWidth;
    options.lightHinting = true;
    // The text starts on a whole pixel plus the quarters, whatever half the stroke width is,
    // so that the bitmap's pixels can lie on the canvas's.
    const float halfStroke = font.strokeWidth > 0 ? font.strokeWidth / 2 : 0;
    float penX = std::ceil(halfStroke) + static_cast<float>(quarter & 3) / 4;
    options.shiftX = penX - halfStroke;
    // The whole line's box (as rasterizeRun makes it) and the atlas's border around it.
    const float shift = std::clamp(options.shiftX, 0.0f, 1.0f);
    const double lineWidth = std::ceil(static_cast<double>(run.width) + 2 * halfStroke + shift);
    text::AlphaBitmap coverage;
    if (lineWidth + 2 <= limit) {
        coverage = text::rasterizeRun(run, options);
    } else {
        // Wider than a texture: only the window, at most a texture wide and of the area
        // rasterizeRun allows.
        if (!window) return bitmap_;
        const double height = std::ceil(static_cast<double>(run.ascent + run.descent) + 2 * halfStroke);
        if (!(height > 0)) return bitmap_;
        const double widest = std::min<double>(limit - 2, std::floor(static_cast<double>(1 << 24) / height));
        const double from = std::clamp<double>(window->from, 0, lineWidth);
        const double to = std::min(std::clamp<double>(window->to, from, lineWidth), from + widest);
        if (!(to > from)) return bitmap_;
        coverage = text::AlphaBitmap(static_cast<int>(to - from), static_cast<int>(height));
        text::drawRun(coverage, run, static_cast<float>(halfStroke + shift - from),
                      static_cast<float>(text::runBaseline(run, options)), options);
        penX -= static_cast<float>(from);
        bitmap_.windowed = true;
    }
    if (coverage.empty()) return bitmap_;

    const std::size_t bytes = static_cast<std::size_t>(coverage.width) * coverage.height * 4;
    if (bitmap_.pixels.size() < bytes) bitmap_.pixels.resize(bytes);
    bitmap_.width = coverage.width;
    bitmap_.height = coverage.height;
    bitmap_.ascent = std::max(run.ascent, font.ascent);
    bitmap_.baseline = text::runBaseline(run, options);
    bitmap_.penX = penX;
    // Premultiplied colour at the coverage; the text itself is opaque. Light text takes its
    // edges heavier, as browsers draw it: coverage to the power 1 - 0.14 x the colour's
    // luminance, so that black text keeps its coverage.
    const unsigned r = (colour >> 16) & 0xff, g = (colour >> 8) & 0xff, b = colour & 0xff;
    const double luminance = (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
    const double exponent = 1 - kLightTextWeight * luminance;
    std::uint8_t weighted[256];
    for (int c = 0; c < 256; ++c)
        weighted[c] = static_cast<std::uint8_t>(std::lround(255 * std::pow(c / 255.0, exponent)));
    std::uint8_t* out = bitmap_.pixels.data();
    for (std::uint8_t covered : coverage.pixels) {
        const unsigned a = weighted[covered];
        out[0] = static_cast<std::uint8_t>((r * a + 127) / 255);
        out[1] = static_cast<std::uint8_t>((g * a + 127) / 255);
        out[2] = static_cast<std::uint8_t>((b * a + 127) / 255);
        out[3] = a;
        out += 4;
    }
    return bitmap_;
}

bool CanvasFonts::placeOnPage(AtlasPage& page, int w, int h, AtlasLine& line) {
    if (w > page.width || h > page.height) return false;
    if (page.cursorX + w > page.width) {
        // The next shelf.
        page.shelfY += page.shelfHeight;
        page.shelfHeight = 0;
        page.cursorX = 0;
    }
    if (page.shelfY + h > page.height) return false;
    line.x = page.cursorX;
    line.y = page.shelfY;
    page.cursorX += w;
    page.shelfHeight = std::max(page.shelfHeight, h);
    return true;
}

void CanvasFonts::emptyPage(std::size_t index, int w, int h) {
    for (auto it = atlasLines_.begin(); it != atlasLines_.end();) {
        if (it->second.page == index) it = atlasLines_.erase(it);
        else ++it;
    }
    AtlasPage& page = atlasPages_[index];
    page.shelfY = page.shelfHeight = page.cursorX = 0;
    if (w <= page.width && h <= page.height) return;
    page.width = std::max(page.width, w);
    page.height = std::max(page.height, h);
    GLCalls::glBindTexture(GL_TEXTURE_2D, page.texture);
    GLCalls::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, page.width, page.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

bool CanvasFonts::placeInAtlas(int w, int h, AtlasLine& line) {
    for (std::size_t i = 0; i < atlasPages_.size(); ++i)
        if (placeOnPage(atlasPages_[i], w, h, line)) {
            line.page = i;
            return true;
        }
    const GLint maxSize = GLContext::largestTextureSide();
    if (w > maxSize || h > maxSize) return false;
    const unsigned flush = pathFlushSerial();
    std::size_t victim = atlasPages_.size();
    if (atlasPages_.size() >= kMaxAtlasPages) {
        for (std::size_t i = 0; i < atlasPages_.size(); ++i)
            if (atlasPages_[i].lastUsed != flush &&
                (victim == atlasPages_.size() || atlasPages_[i].lastUsed < atlasPages_[victim].lastUsed))
                victim = i;
    }
    if (victim < atlasPages_.size()) {
        emptyPage(victim, w, h);
    } else {
        // Every page holds lines of this flush: one more page, emptied again later.
        AtlasPage page;
        page.width = std::min<int>(std::max(w, kAtlasPageSize), maxSize);
        page.height = std::min<int>(std::max(h, kAtlasPageSize), maxSize);
        page.texture = GLCalls::glGenTextures();
        GLCalls::glBindTexture(GL_TEXTURE_2D, page.texture);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLCalls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GLCalls::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, page.width, page.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                              nullptr);
        atlasPages_.push_back(page);
    }
    line.page = victim;
    return placeOnPage(atlasPages_[victim], w, h, line);
}

void CanvasFonts::uploadLine(const AtlasLine& line, const TextBitmap& bitmap) {
    const int w = bitmap.width + 2, h = bitmap.height + 2;
    uploadPixels_.assign(static_cast<std::size_t>(w) * h * 4, 0);
    const std::size_t row = static_cast<std::size_t>(bitmap.width) * 4;
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy(&uploadPixels_[(static_cast<std::size_t>(y + 1) * w + 1) * 4], &bitmap.pixels[y * row], row);
    GLCalls::glBindTexture(GL_TEXTURE_2D, atlasPages_[line.page].texture);
    GLCalls::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLCalls::glTexSubImage2D(GL_TEXTURE_2D, 0, line.x, line.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, uploadPixels_.data());
    GLStateCache* cache = GLStateCache::current;
    GLCalls::glPixelStorei(GL_UNPACK_ALIGNMENT, cache ? cache->unpackAlignment : 4);
}

float CanvasFonts::lineAdvance(const CanvasFont& font, const std::string& text) {
    std::string key(reinterpret_cast<const char*>(&font.serial), sizeof font.serial);
    key.append(text);
    auto found = advances_.find(key);
    if (found != advances_.end()) return found->second;
    const float advance = measure(font, text);
    // Texts come from scripts: the cache starts over rather than grow without end.
    if (advances_.size() >= kMaxAdvances) advances_.clear();
    if (key.size() <= 256) advances_.emplace(std::move(key), advance);
    return advance;
}

bool CanvasFonts::visibleWindow(const CanvasTextCommand& command, float penX, float across, float penPixel,
                                LineWindow& window) {
    const float* t = command.transform;
    const double det = static_cast<double>(t[0]) * t[3] - static_cast<double>(t[1]) * t[2];
    if (!(command.viewWidth > 0 && command.viewHeight > 0) || !(across > 0) || !std::isfinite(det) ||
        det == 0)
        return false;
    // The canvas's corners taken back to the text's own units, then to the line's pixels.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const float cx : {0.0f, command.viewWidth})
        for (const float cy : {0.0f, command.viewHeight}) {
            const double dx = static_cast<double>(cx) - t[4], dy = static_cast<double>(cy) - t[5];
            const double x = (t[3] * dx - t[2] * dy) / det;
            const double pixel = (x - penX) / across + penPixel;
            low = std::min(low, pixel);
            high = std::max(high, pixel);
        }
    // A step's margin either way, so that text moved a little keeps its window.
    low = std::floor(low / kWindowStep - 1) * kWindowStep;
    high = std::ceil(high / kWindowStep + 1) * kWindowStep;
    if (!std::isfinite(low) || !std::isfinite(high) || high <= 0) return false;
    window.from = static_cast<int>(std::clamp(low, 0.0, 1e9));
    window.to = static_cast<int>(std::min(high, 1e9));
    return window.to > window.from;
}

float CanvasFonts::baselineShift(const CanvasFont& font, float scale, int textBaseline) {
    // The font at the canvas's size. Browsers lay out the em box in 64ths of a pixel, and
    // take the font's ascent and descent in whole pixels.
    const float size = font.size / scale;
    const float emAscent = std::round(font.emAscent / scale * 64) / 64;
    const float emDescent = std::round(size * 64) / 64 - emAscent;
    switch (textBaseline) {
        case kBaselineTop: return emAscent;
        case kBaselineHanging: return std::round(font.ascent / scale) * kHangingBaseline;
        case kBaselineMiddle: return (emAscent - emDescent) / 2;
        case kBaselineIdeographic: return -std::round(font.descent / scale);
        case kBaselineBottom: return -emDescent;
        case kBaselineLineMiddle: return (font.ascent - font.descent) / scale / 2;
        default: return 0;
    }
}

bool CanvasFonts::prepareText(const CanvasTextCommand& command, TexturedQuad& quad) {
    if (!command.font || command.text.empty()) return false;
    const float scale = command.textScale > 0 ? command.textScale : 1;
    const float* t = command.transform;

    // Where the text's pen starts and its baseline lies, in canvas units. A line wider than
    // its maximum width is condensed along itself to that width, which it is aligned by.
    float penX = command.x;
    float condensed = 1;
    if (command.textAlign != kAlignLeft || command.maxWidth < std::numeric_limits<float>::infinity()) {
        float advance = lineAdvance(*command.font, command.text) / scale;
        if (advance > command.maxWidth) {
            condensed = command.maxWidth / advance;
            advance = command.maxWidth;
        }
        if (command.textAlign != kAlignLeft) penX -= command.textAlign == kAlignCenter ? advance / 2 : advance;
    }
    const float baseline = command.y + baselineShift(*command.font, scale, command.textBaseline);
    // Upright text whose bitmap pixels are the canvas's own is placed as a browser places
    // glyphs: the baseline on a whole pixel row, the pen at a quarter of a pixel, rasterised
    // there rather than filtered across pixels.
    float pen[2];
    mapPoint(t, penX, baseline, pen);
    const bool upright = condensed == 1 && t[1] == 0 && t[2] == 0 && t[0] == scale && t[3] == scale &&
                         std::isfinite(pen[0]) && std::isfinite(pen[1]) && std::fabs(pen[0]) < 1e7f &&
                         std::fabs(pen[1]) < 1e7f;
    float wholeX = 0, wholeY = 0;
    int quarter = 0;
    if (upright) {
        wholeX = std::floor(pen[0]);
        quarter = static_cast<int>(std::lround((pen[0] - wholeX) * 4));
        if (quarter == 4) wholeX += 1, quarter = 0;
        wholeY = std::floor(pen[1] + 0.5f);
    }

    std::string key;
    key.reserve(24 + command.text.size());
    key.append(reinterpret_cast<const char*>(&command.font->serial), sizeof command.font->serial);
    key.append(reinterpret_cast<const char*>(&command.colour), sizeof command.colour);
    key.push_back(command.stroke ? 's' : 'f');
    key.push_back(static_cast<char>('0' + quarter));
    key.append(command.text);

    // A line wider than a texture is kept by the stretch of it that shows.
    const float halfStroke = command.font->strokeWidth > 0 ? command.font->strokeWidth / 2 : 0;
    LineWindow window;
    const bool shows = visibleWindow(command, penX, condensed / scale,
                                     std::ceil(halfStroke) + static_cast<float>(quarter) / 4, window);
    auto addWindow = [&] {
        key.push_back('@');
        key.append(reinterpret_cast<const char*>(&window.from), sizeof window.from);
    };
    const bool wide = wideLines_.count(key) > 0;
    if (wide) {
        if (!shows) return false;
        addWindow();
    }
    auto found = atlasLines_.find(key);
    if (found == atlasLines_.end()) {
        const TextBitmap& bitmap = rasterize(*command.font, command.text, command.colour, command.stroke, quarter,
                                             shows ? &window : nullptr);
        if (bitmap.windowed && !wide) {
            if (wideLines_.size() >= kMaxWideLines) wideLines_.clear();
            wideLines_.insert(key);
            addWindow();
        }
        AtlasLine line;
        const bool placed = bitmap.width > 0 && bitmap.height > 0 && placeInAtlas(bitmap.width + 2, bitmap.height + 2, line);
        if (placed) {
            line.width = bitmap.width;
            line.height = bitmap.height;
            line.baseline = bitmap.baseline;
            line.penX = bitmap.penX;
            uploadLine(line, bitmap);
        }
        bitmap_.width = 0;
        bitmap_.height = 0;
        bitmap_.hasPixels = false;
        if (!placed) return false;
        found = atlasLines_.emplace(std::move(key), line).first;
    }
    const AtlasLine& line = found->second;
    AtlasPage& page = atlasPages_[line.page];
    page.lastUsed = pathFlushSerial();

    const float w = static_cast<float>(line.width), h = static_cast<float>(line.height);
    if (upright) {
        // The bitmap's pen starts at the whole pixel plus its quarters: its left edge is whole.
        const float left = wholeX + static_cast<float>(quarter) / 4 - line.penX;
        const float top = wholeY - static_cast<float>(line.baseline);
        const float corners[8] = {left, top + h, left, top, left + w, top + h, left + w, top};
        std::copy(corners, corners + 8, quad.corners);
    } else {
        const float across = condensed / scale;
        const float left = penX - line.penX * across, top = baseline - static_cast<float>(line.baseline) / scale;
        const float corners[4][2] = {
            {left, top + h / scale}, {left, top}, {left + w * across, top + h / scale}, {left + w * across, top}};
        for (int i = 0; i < 4; ++i) mapPoint(t, corners[i][0], corners[i][1], quad.corners + i * 2);
    }
    quad.texture = page.texture;
    quad.s0 = static_cast<float>(line.x + 1) / static_cast<float>(page.width);
    quad.t0 = static_cast<float>(line.y + 1) / static_cast<float>(page.height);
    quad.ds = static_cast<float>(line.width) / static_cast<float>(page.width);
    quad.dt = static_cast<float>(line.height) / static_cast<float>(page.height);
    quad.textureWidth = page.width;
    quad.textureHeight = page.height;
    return true;
}

std::string CanvasFonts::gameLoadFont(const std::string& path) {
    std::string diskPath = FileSystem::extractPackageFileToDisk(path);
    std::string name;
    std::string file = fontFilePath(diskPath);
    if (!file.empty()) {
        // The font stays loaded: the map keeps its reference.
        CustomFont* font = customFont(file);
        if (font) {
            name = font->postScriptName;
            releaseCustomFont(font);
        }
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("name");
    writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    writer.Key("path");
    writer.String(diskPath.c_str(), static_cast<rapidjson::SizeType>(diskPath.size()));
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void CanvasFonts::releaseAll() {
    // Commands still queued keep their fonts alive through their own references.
    fontCache_.clear();
    chosenFamilies_.clear();
    for (AtlasPage& page : atlasPages_)
        if (page.texture && GLContext::current) GLCalls::glDeleteTextures(page.texture);
    atlasPages_.clear();
    atlasLines_.clear();
    advances_.clear();
    wideLines_.clear();
    uploadPixels_ = {};
    bitmap_ = TextBitmap();
    for (auto& [path, font] : customFonts_) {
        text::FontRegistry::shared().unregisterFontFile(path);
        delete font;
    }
    customFonts_.clear();
}

}  // namespace nimbo
