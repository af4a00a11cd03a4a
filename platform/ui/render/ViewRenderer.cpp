#include "platform/ui/render/ViewRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <unordered_map>

#include "platform/foundation/Utf16.h"
#include "platform/text/GlyphRasterizer.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlatformFont.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace utf16 = foundation::utf16;

struct ViewRenderer::TextCache {
    struct Entry {
        std::shared_ptr<Image> image;
        unsigned long used = 0;
    };
    std::unordered_map<std::string, Entry> entries;
    unsigned long generation = 0;
};

// Images drawn for their view: resizable images at the view's size, template images in the
// view's tint colour; kept while they are shown.
struct ViewRenderer::ImageCache {
    struct Entry {
        std::weak_ptr<const Image> source;
        std::shared_ptr<Image> image;
        unsigned long used = 0;
    };
    std::unordered_map<std::string, Entry> entries;
};

namespace {

// ---- text rasterising

// One styled stretch of text: its colour, an optional outline and an optional shadow.
struct TextStyle {
    Color fill;
    bool drawFill = true;
    double strokeWidth = 0;  // points; 0: no outline
    Color strokeColor;
    std::optional<Shadow> shadow;
    // Lines under the text and through it, in the fill colour.
    bool underline = false;
    bool strikethrough = false;
    // An attachment run: each of its characters is this picture at these bounds (the
    // origin's y against the baseline) in place of a glyph.
    std::shared_ptr<Image> attachment;
    Rect attachmentBounds;
};

// A premultiplied RGBA float picture that runs are composited into.
class TextPicture {
public:
    TextPicture(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h * 4, 0.f) {}

    // The run's coverage is drawn into a band of the rows its glyphs can reach and
    // composited from there, so a picture of many lines costs each run its own rows only.
    void drawRun(const text::ShapedRun& run, float x, float y, const text::RasterOptions& options, Color color) {
        float low = y, high = y;
        for (const text::ShapedGlyph& g : run.glyphs) {
            low = std::min(low, y - g.y * options.scale);
            high = std::max(high, y - g.y * options.scale);
        }
        const float stroke = options.strokeWidth > 0 ? options.strokeWidth * options.scale : 0;
        const float reach = 4 * run.font.size() * options.scale + stroke + 2;
        if (!std::isfinite(low - reach) || !std::isfinite(high + reach)) return;
        const int r0 = static_cast<int>(std::clamp(std::floor(low - reach), 0.f, static_cast<float>(h_)));
        const int r1 = static_cast<int>(std::clamp(std::ceil(high + reach), 0.f, static_cast<float>(h_)));
        if (r0 >= r1) return;
        text::AlphaBitmap band(w_, r1 - r0);
        text::drawRun(band, run, x, y - static_cast<float>(r0), options);
        const float a = static_cast<float>(color.alpha);
        const float c[4] = {static_cast<float>(color.red) * a, static_cast<float>(color.green) * a,
                            static_cast<float>(color.blue) * a, a};
        const std::size_t offset = static_cast<std::size_t>(r0) * w_;
        for (std::size_t i = 0; i < band.pixels.size(); ++i) {
            if (!band.pixels[i]) continue;
            float cov = band.pixels[i] / 255.f;
            float* p = &px_[(offset + i) * 4];
            for (int k = 0; k < 4; ++k) p[k] = c[k] * cov + p[k] * (1 - a * cov);
        }
    }

    // Fills the pixel rectangle (clipped to the picture) with the colour.
    void fillRect(float x, float y, float width, float height, Color color) {
        int x0 = std::max(0, static_cast<int>(std::lround(x))), x1 = std::min(w_, static_cast<int>(std::lround(x + width)));
        int y0 = std::max(0, static_cast<int>(std::lround(y)));
        int y1 = std::min(h_, std::max(y0 + 1, static_cast<int>(std::lround(y + height))));
        const float a = static_cast<float>(color.alpha);
        const float c[4] = {static_cast<float>(color.red) * a, static_cast<float>(color.green) * a,
                            static_cast<float>(color.blue) * a, a};
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) {
                float* p = &px_[(static_cast<std::size_t>(py) * w_ + px) * 4];
                for (int k = 0; k < 4; ++k) p[k] = c[k] + p[k] * (1 - a);
            }
    }

    // Composites the picture over the pixel rectangle, sampling its nearest pixels.
    void drawImage(const Image& image, float x, float y, float width, float height) {
        if (image.pixelWidth() <= 0 || image.pixelHeight() <= 0 || width <= 0 || height <= 0) return;
        const auto& src = image.pixels();
        int x0 = std::max(0, static_cast<int>(std::floor(x))), x1 = std::min(w_, static_cast<int>(std::ceil(x + width)));
        int y0 = std::max(0, static_cast<int>(std::floor(y))), y1 = std::min(h_, static_cast<int>(std::ceil(y + height)));
        for (int py = y0; py < y1; ++py) {
            int sy = std::clamp(static_cast<int>((py + 0.5f - y) / height * image.pixelHeight()), 0, image.pixelHeight() - 1);
            for (int px = x0; px < x1; ++px) {
                int sx = std::clamp(static_cast<int>((px + 0.5f - x) / width * image.pixelWidth()), 0, image.pixelWidth() - 1);
                const std::uint8_t* c = &src[(static_cast<std::size_t>(sy) * image.pixelWidth() + sx) * 4];
                float a = c[3] / 255.f;
                float* p = &px_[(static_cast<std::size_t>(py) * w_ + px) * 4];
                for (int k = 0; k < 3; ++k) p[k] = c[k] / 255.f * a + p[k] * (1 - a);
                p[3] = a + p[3] * (1 - a);
            }
        }
    }

    std::shared_ptr<Image> toImage(double scale) const {
        std::vector<std::uint8_t> out(px_.size());
        for (std::size_t i = 0; i < px_.size(); i += 4) {
            float a = px_[i + 3];
            for (int k = 0; k < 3; ++k) {
                float v = a > 0 ? px_[i + k] / a : 0;
                out[i + k] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
            }
            out[i + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.f, 1.f) * 255));
        }
        return std::make_shared<Image>(w_, h_, scale, std::move(out));
    }

private:
    int w_, h_;
    std::vector<float> px_;
};

// A block of text laid out for drawing: the text, its font spans and the style of each
// byte range (the style of a run is the style at its first byte).
struct TextBlockSpec {
    std::string text;
    std::vector<text::TextSpan> spans;
    text::Font defaultFont;
    std::vector<std::pair<std::size_t, TextStyle>> styles;  // from byte offset on, sorted
    TextAlignment alignment = TextAlignment::Natural;
    float maxWidth = 0;
    text::LineBreakMode mode = text::LineBreakMode::NoWrap;
    int maxLines = 0;
    bool top = false;  // from the top of the box instead of centred
    // How far the text's first line lies above the box's top (a scrolled text view shows a
    // later part of its text).
    float offset = 0;
    // The room above a line that starts at a byte (line and paragraph spacing); none when
    // empty.
    std::function<double(std::size_t byte)> spaceAbove;

    const TextStyle& styleAt(std::size_t byte) const {
        const TextStyle* s = &styles.front().second;
        for (const auto& [at, style] : styles)
            if (at <= byte) s = &style;
        return *s;
    }
};

// The largest text picture: a side of at most this many pixels (what any GL takes as a
// texture)...
constexpr int kMaxTextPictureSide = 8192;
// ...and at most this many pixels in all.
constexpr double kMaxTextPictureArea = 4096.0 * 4096.0;

// The block's lines for a box of the height. A text of a few kilobytes is laid out whole.
// A longer one is laid out a growing leading part at a time until its lines run past the
// box (or past maxLines), and only the lines that fit are kept (at least one): a label of
// any text costs what it shows, and shows its first lines.
text::TextBlock layoutShown(const TextBlockSpec& spec, double boxHeight) {
    std::size_t budget = 16 * 1024;
    while (true) {
        if (budget >= spec.text.size())
            return text::layoutStyledText(spec.text, spec.spans, spec.defaultFont, spec.maxWidth, spec.mode);
        std::size_t cut = budget;
        while (cut < spec.text.size() && (static_cast<unsigned char>(spec.text[cut]) & 0xC0) == 0x80) ++cut;
        std::vector<text::TextSpan> spans;
        for (const text::TextSpan& span : spec.spans) {
            if (span.start >= cut) break;
            spans.push_back(span);
            spans.back().length = std::min(span.length, cut - span.start);
        }
        text::TextBlock block = text::layoutStyledText(std::string_view(spec.text).substr(0, cut), spans,
                                                       spec.defaultFont, spec.maxWidth, spec.mode);
        const std::size_t n = block.lines.size();
        const bool pastLines = spec.maxLines > 0 && n > static_cast<std::size_t>(spec.maxLines);
        const bool pastBox = n >= 2 && block.lines[n - 2].top + block.lines[n - 2].height() >= boxHeight;
        if (pastLines || pastBox) {
            std::size_t fit = 1;
            while (fit < n - 1 && block.lines[fit].top + block.lines[fit].height() <= boxHeight + 0.01) ++fit;
            if (spec.maxLines > 0) fit = std::min(fit, static_cast<std::size_t>(spec.maxLines));
            block.lines.resize(fit);
            return block;
        }
        budget *= 2;
    }
}

// Draws the block into an image of the box's size; the block is centred vertically (labels,
// text fields) and aligned in each line. A box larger than the largest picture gets a
// picture of its top left part, as large as allowed: the text is clipped there, never
// left out.
std::shared_ptr<Image> rasterizeBlock(const TextBlockSpec& spec, Size box, double scale) {
    const double pw = std::ceil(box.width * scale), ph = std::ceil(box.height * scale);
    if (!(pw >= 1) || !(ph >= 1)) return nullptr;
    const int w = static_cast<int>(std::min(pw, static_cast<double>(kMaxTextPictureSide)));
    const int h = static_cast<int>(
        std::min({ph, static_cast<double>(kMaxTextPictureSide), std::max(1.0, std::floor(kMaxTextPictureArea / w))}));
    text::TextBlock block = layoutShown(spec, box.height + spec.offset);
    std::size_t lineCount = block.lines.size();
    if (spec.maxLines > 0) lineCount = std::min<std::size_t>(lineCount, spec.maxLines);
    // The spacing laid above each line, added up.
    std::vector<float> spaced(lineCount, 0.f);
    for (std::size_t i = 1; i < lineCount && spec.spaceAbove; ++i)
        spaced[i] = spaced[i - 1] + static_cast<float>(spec.spaceAbove(block.lines[i].start));
    float height = lineCount ? spaced.back() : 0;
    for (std::size_t i = 0; i < lineCount; ++i) height += block.lines[i].height();
    // A block of several lines taller than its box shows from its first line, the overflow
    // cut at the bottom: centred, a long text would lose its beginning.
    const bool fromTop = spec.top || (lineCount > 1 && height > box.height);
    float top = (fromTop ? 0.f : static_cast<float>((box.height - height) / 2)) - spec.offset;
    TextPicture picture(w, h);
    const float s = static_cast<float>(scale);
    for (std::size_t i = 0; i < lineCount; ++i) {
        const text::TextLine& line = block.lines[i];
        const float lineY = top + spaced[i] + line.top;
        // Lines off the picture are not drawn (a line's height of room for what reaches
        // past it: strokes, shadows, tall glyphs).
        const float lineTop = lineY * s, lineBottom = (lineY + line.height()) * s;
        if (lineTop - line.height() * s > static_cast<float>(h)) break;
        if (lineBottom + line.height() * s < 0) continue;
        const std::vector<text::LineRun> runs = text::shapeLine(spec.text, spec.spans, spec.defaultFont, line);
        // Attachment runs stand in the line at their pictures' widths, not their glyphs'.
        auto attachmentCount = [&](const text::LineRun& lr) {
            const TextStyle* style = &spec.styleAt(lr.start);
            std::size_t end = lr.start;
            while (end < line.start + line.length && &spec.styleAt(end) == style) end += 3;
            return static_cast<float>((end - lr.start) / 3);
        };
        float lineWidth = line.width;
        for (const text::LineRun& lr : runs)
            if (const TextStyle& style = spec.styleAt(lr.start); style.attachment)
                lineWidth += attachmentCount(lr) * static_cast<float>(style.attachmentBounds.size.width) - lr.run.width;
        float x = 0;
        if (spec.alignment == TextAlignment::Center) x = static_cast<float>((box.width - lineWidth) / 2);
        if (spec.alignment == TextAlignment::Right) x = static_cast<float>(box.width - lineWidth);
        float baseline = top + spaced[i] + line.baseline;
        float shift = 0;  // what the attachments so far added to the line
        for (const text::LineRun& lr : runs) {
            const TextStyle& style = spec.styleAt(lr.start);
            if (style.attachment) {
                const Rect& b = style.attachmentBounds;
                float n = attachmentCount(lr);
                for (float k = 0; k < n; ++k)
                    picture.drawImage(*style.attachment, (x + lr.x + shift + k * static_cast<float>(b.size.width)) * s,
                                      (baseline - static_cast<float>(b.origin.y + b.size.height)) * s,
                                      static_cast<float>(b.size.width) * s, static_cast<float>(b.size.height) * s);
                shift += n * static_cast<float>(b.size.width) - lr.run.width;
                continue;
            }
            float px = (x + lr.x + shift) * s, py = baseline * s;
            text::RasterOptions fillOpts;
            fillOpts.scale = s;
            text::RasterOptions strokeOpts = fillOpts;
            strokeOpts.stroke = true;
            strokeOpts.strokeWidth = static_cast<float>(style.strokeWidth);
            if (style.shadow && style.shadow->color.alpha > 0) {
                float dx = static_cast<float>(style.shadow->offset.width) * s;
                float dy = static_cast<float>(style.shadow->offset.height) * s;
                if (style.drawFill) picture.drawRun(lr.run, px + dx, py + dy, fillOpts, style.shadow->color);
                if (style.strokeWidth > 0) picture.drawRun(lr.run, px + dx, py + dy, strokeOpts, style.shadow->color);
            }
            if (style.drawFill) picture.drawRun(lr.run, px, py, fillOpts, style.fill);
            if (style.strokeWidth > 0) picture.drawRun(lr.run, px, py, strokeOpts, style.strokeColor);
            if (style.underline || style.strikethrough) {
                // A line a fourteenth of the size thick (at least a pixel): under the
                // baseline, or through the middle of the lower-case letters.
                const float size = lr.run.font.size();
                const float thick = std::max(1.f, size / 14 * s);
                const float width = lr.run.width * s;
                if (style.underline) picture.fillRect(px, py + size * 0.12f * s, width, thick, style.fill);
                if (style.strikethrough) picture.fillRect(px, py - size * 0.3f * s - thick / 2, width, thick, style.fill);
            }
        }
    }
    return picture.toImage(scale);
}

// The largest picture's height, in points, for a box of the width.
double largestPictureHeight(double width, double scale) {
    const double pw = std::min(std::max(1.0, std::ceil(width * scale)), static_cast<double>(kMaxTextPictureSide));
    return std::min(static_cast<double>(kMaxTextPictureSide), std::max(1.0, std::floor(kMaxTextPictureArea / pw))) /
           scale;
}

// The part of the view's bounds that shows through the views it lies in that clip (and the
// root of its tree); null when none does.
Rect visiblePart(const View& view) {
    Rect shown = view.bounds();
    for (const View* v = view.superview(); v && !shown.isNull(); v = v->superview())
        if (v->clipsToBounds() || !v->superview()) shown = shown.intersection(view.convertRectFromView(v->bounds(), v));
    return shown;
}

// The tint each blur style lays over what lies behind it.
Color blurTint(BlurEffectStyle style) {
    switch (style) {
        case BlurEffectStyle::Dark: return Color::rgba(0.11, 0.11, 0.11, 0.73);
        case BlurEffectStyle::ExtraLight:
        case BlurEffectStyle::Prominent: return Color::rgba(0.97, 0.97, 0.97, 0.78);
        case BlurEffectStyle::Light:
        case BlurEffectStyle::Regular: return Color::rgba(1, 1, 1, 0.3);
    }
    return Color::rgba(0.11, 0.11, 0.11, 0.73);
}

void appendNumber(std::string& key, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g,", v);
    key += buf;
}

void appendColor(std::string& key, Color c) {
    appendNumber(key, c.red);
    appendNumber(key, c.green);
    appendNumber(key, c.blue);
    appendNumber(key, c.alpha);
}

void appendFont(std::string& key, const Font& f) {
    key += f.name;
    key += "|";
    key += f.description();
    appendNumber(key, f.pointSize);
}

// The block of an attributed text: the text cut where any run starts or ends, each piece
// drawn with the attributes merged over it (later runs win, as when measuring): its own
// font where a run sets one, else the default; its colour, stroke and shadow. Every piece
// is a span of its own, so the shaper splits the line where the style changes.
TextBlockSpec attributedSpec(const AttributedString& s, const Font& font, Color color, std::string& key) {
    TextBlockSpec spec;
    spec.text = s.string();
    spec.defaultFont = platformFont(font);
    key += "A";
    appendFont(key, font);
    appendColor(key, color);
    key += s.string();
    std::vector<std::size_t> cuts{0, s.length()};
    for (const auto& run : s.runs()) {
        cuts.push_back(run.location);
        cuts.push_back(run.location + run.length);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        auto bytes = utf16::byteRange(s.string(), {cuts[i], cuts[i + 1] - cuts[i]});
        if (bytes.length == 0) continue;
        const TextAttributes a = s.attributesAt(cuts[i]);
        Font f = a.font.value_or(font);
        spec.spans.push_back({bytes.location, bytes.length, platformFont(f)});
        TextStyle style;
        style.fill = a.foregroundColor.value_or(color);
        if (a.strokeWidth && *a.strokeWidth != 0) {
            style.strokeWidth = std::abs(*a.strokeWidth) / 100 * f.pointSize;
            style.drawFill = *a.strokeWidth < 0;
            style.strokeColor = a.strokeColor.value_or(style.fill);
        }
        style.shadow = a.shadow;
        style.underline = a.underline;
        style.strikethrough = a.strikethrough;
        if (a.attachment && a.attachment->image) {
            style.attachment = a.attachment->image;
            style.attachmentBounds = a.attachment->bounds;
            char id[64];
            std::snprintf(id, sizeof id, "@%p,", static_cast<const void*>(a.attachment->image.get()));
            key += id;
            appendNumber(key, a.attachment->bounds.origin.y);
            appendNumber(key, a.attachment->bounds.size.width);
            appendNumber(key, a.attachment->bounds.size.height);
        }
        spec.styles.emplace_back(bytes.location, style);
        appendNumber(key, static_cast<double>(bytes.location));
        appendFont(key, f);
        appendColor(key, style.fill);
        appendNumber(key, style.strokeWidth);
        appendNumber(key, style.drawFill);
        appendColor(key, style.strokeColor);
        key += style.underline ? "u" : "";
        key += style.strikethrough ? "s" : "";
        if (style.shadow) {
            appendColor(key, style.shadow->color);
            appendNumber(key, style.shadow->offset.width);
            appendNumber(key, style.shadow->offset.height);
        }
    }
    if (spec.styles.empty()) {
        TextStyle plain;
        plain.fill = color;
        spec.styles.emplace_back(0, plain);
    }
    // Line and paragraph spacing, as the text was measured.
    bool spaced = false;
    for (const auto& run : s.runs())
        if (const auto& p = run.attributes.paragraphStyle;
            p && (p->lineSpacing != 0 || p->paragraphSpacing != 0))
            spaced = true;
    if (spaced) {
        auto text = std::make_shared<const AttributedString>(s);
        spec.spaceAbove = [text](std::size_t byte) { return text->spaceAboveLineAt(byte); };
        key += "L";
        for (const auto& run : s.runs())
            if (const auto& p = run.attributes.paragraphStyle) {
                appendNumber(key, static_cast<double>(run.location));
                appendNumber(key, p->lineSpacing);
                appendNumber(key, p->paragraphSpacing);
            }
    }
    return spec;
}

TextBlockSpec plainSpec(const std::string& text, const Font& font, Color color, std::string& key) {
    TextBlockSpec spec;
    spec.text = text;
    spec.defaultFont = platformFont(font);
    TextStyle style;
    style.fill = color;
    spec.styles.emplace_back(0, style);
    key += "P";
    appendFont(key, font);
    appendColor(key, color);
    key += text;
    return spec;
}

// The rectangle an image of the size takes in the box under the content mode.
Rect imageRect(ContentMode mode, Size image, const Rect& box) {
    double sx = image.width > 0 ? box.size.width / image.width : 1;
    double sy = image.height > 0 ? box.size.height / image.height : 1;
    Size s = image;
    switch (mode) {
    case ContentMode::ScaleToFill: return box;
    case ContentMode::ScaleAspectFit: s = {image.width * std::min(sx, sy), image.height * std::min(sx, sy)}; break;
    case ContentMode::ScaleAspectFill: s = {image.width * std::max(sx, sy), image.height * std::max(sx, sy)}; break;
    default: break;
    }
    double x = box.origin.x + (box.size.width - s.width) / 2, y = box.origin.y + (box.size.height - s.height) / 2;
    if (mode == ContentMode::Top) y = box.origin.y;
    if (mode == ContentMode::Bottom) y = box.origin.y + box.size.height - s.height;
    if (mode == ContentMode::Left) x = box.origin.x;
    if (mode == ContentMode::Right) x = box.origin.x + box.size.width - s.width;
    return {x, y, s.width, s.height};
}

bool isDrawOp(DrawOp::Kind k) { return k == DrawOp::Kind::Fill || k == DrawOp::Kind::Stroke || k == DrawOp::Kind::Image; }

}  // namespace

Rect ViewRenderer::pictureRect(const View& view, Size picture) {
    return imageRect(view.contentMode(), picture, shownBounds(view));
}

ViewRenderer::ViewRenderer(double scale)
    : scale_(scale > 0 ? scale : 1), texts_(std::make_unique<TextCache>()), images_(std::make_unique<ImageCache>()) {}

ViewRenderer::~ViewRenderer() = default;

void ViewRenderer::setScale(double scale) {
    if (scale <= 0 || scale == scale_) return;
    scale_ = scale;
    texts_->entries.clear();
    images_->entries.clear();
}

bool ViewRenderer::update() {
    std::vector<View*> roots;
    for (const auto& w : Application::shared().windows())
        if (w && !w->isHidden()) roots.push_back(w.get());
    return update(roots);
}

bool ViewRenderer::update(const std::vector<View*>& roots) {
    previous_.swap(ops_);
    ops_.clear();
    ++texts_->generation;
    auto surface = surface_.lock();
    bool inTree = false;
    if (surface) {
        for (View* r : roots)
            if (surface.get() == r || surface->isDescendantOfView(r)) inTree = true;
    }
    drawing_ = !inTree;
    // The game's picture is the surface view's own: what goes over it is drawn in its
    // coordinates, so a view lies over the part of the game it covers on the screen
    // wherever the surface view sits (a game view inset from the window's edge).
    const bool placed = inTree && toSurface(*surface, roots);
    for (View* r : roots) record(*r, 1.0);
    if (placed) {
        if (ops_.size() == 2) {
            ops_.clear();
        } else {
            DrawOp restore;
            restore.kind = DrawOp::Kind::Restore;
            ops_.push_back(restore);
        }
    }
    // Text images not shown any more are let go.
    for (auto it = texts_->entries.begin(); it != texts_->entries.end();)
        it = it->second.used == texts_->generation ? std::next(it) : texts_->entries.erase(it);
    for (auto it = images_->entries.begin(); it != images_->entries.end();)
        it = it->second.used == texts_->generation ? std::next(it) : images_->entries.erase(it);
    if (ops_ == previous_) return false;
    ++version_;
    covered_ = coveredRects(ops_);
    return true;
}

bool ViewRenderer::toSurface(const View& surface, const std::vector<View*>& roots) {
    // From the surface's bounds up to the roots' space, as record() places each view.
    AffineTransform up;
    for (const View* v = &surface; v; v = v->superview()) {
        up = up.concat(placementInSuperview(*v));
        if (std::find(roots.begin(), roots.end(), v) != roots.end()) break;
    }
    if (!up.isInvertible()) return false;
    const Rect bounds = shownBounds(surface);
    const AffineTransform down =
        up.inverted().concat(AffineTransform::translation(-bounds.origin.x, -bounds.origin.y));
    if (down.isIdentity()) return false;
    DrawOp save;
    ops_.push_back(save);
    DrawOp concat;
    concat.kind = DrawOp::Kind::Concat;
    concat.transform = down;
    ops_.push_back(concat);
    return true;
}

Rect ViewRenderer::shownBounds(const View& view) {
    Rect bounds = view.bounds();
    const Layer& layer = view.layer();
    if (!layer.animationKeys().empty()) {
        auto b = layer.presentationValue("bounds", bounds);
        if (auto* r = std::get_if<Rect>(&b)) bounds = *r;
    }
    return bounds;
}

AffineTransform ViewRenderer::placementInSuperview(const View& view) {
    const Rect bounds = shownBounds(view);
    Point center = view.center();
    AffineTransform transform = view.transform();
    const Layer& layer = view.layer();
    if (!layer.animationKeys().empty()) {
        auto c = layer.presentationValue("position", center);
        if (auto* p = std::get_if<Point>(&c)) center = *p;
        auto t = layer.presentationValue("transform", transform);
        if (auto* m = std::get_if<AffineTransform>(&t)) transform = *m;
    }
    Point anchor = view.anchorPoint();
    double ax = bounds.origin.x + bounds.size.width * anchor.x, ay = bounds.origin.y + bounds.size.height * anchor.y;
    return AffineTransform::translation(-ax, -ay).concat(transform).concat(AffineTransform::translation(center.x, center.y));
}

void ViewRenderer::record(View& view, double parentAlpha) {
    if (view.isHidden()) return;
    auto surface = surface_.lock();
    if (surface && surface.get() == &view) {
        // The game's picture: from here on everything is in front of it.
        drawing_ = true;
        return;
    }
    const Layer& layer = view.layer();
    const bool animated = !layer.animationKeys().empty();
    double alpha = parentAlpha * (animated ? view.presentationAlpha() : view.alpha());
    if (alpha < 0.01) return;

    Rect bounds = shownBounds(view);
    Color background = view.backgroundColor();
    if (animated) {
        auto bg = layer.presentationValue("backgroundColor", background);
        if (auto* col = std::get_if<Color>(&bg)) background = *col;
    }
    const std::size_t start = ops_.size();
    std::size_t drawOps = 0;
    auto push = [&](DrawOp op) {
        if (isDrawOp(op.kind)) ++drawOps;
        ops_.push_back(std::move(op));
    };

    DrawOp save;
    push(save);
    DrawOp concat;
    concat.kind = DrawOp::Kind::Concat;
    concat.transform = placementInSuperview(view);
    push(concat);

    const bool drawsSelf = drawing_;
    const double radius = layer.cornerRadius();
    if (drawsSelf && background.alpha > 0 && layer.shadowOpacity() > 0 && layer.shadowColor().alpha > 0) {
        // A simple shadow: the background's shape, offset, without blur.
        DrawOp shadow;
        shadow.kind = DrawOp::Kind::Fill;
        shadow.rect = bounds.offsetBy(layer.shadowOffset().width, layer.shadowOffset().height);
        shadow.radius = radius;
        Color c = layer.shadowColor();
        shadow.color = c.withAlpha(c.alpha * layer.shadowOpacity() * alpha * background.alpha);
        push(shadow);
    }
    const bool clips = view.clipsToBounds();
    if (clips) {
        push(DrawOp{});
        DrawOp clip;
        clip.kind = DrawOp::Kind::Clip;
        clip.rect = bounds;
        clip.radius = radius;
        push(clip);
    }
    // A mask of chosen rounded corners clips the view's drawing and its subviews.
    const bool masked = layer.mask().has_value();
    if (masked) {
        push(DrawOp{});
        DrawOp clip;
        clip.kind = DrawOp::Kind::Clip;
        clip.rect = layer.mask()->frame;
        clip.radius = layer.mask()->radius;
        clip.corners = layer.mask()->corners;
        push(clip);
    }
    if (drawsSelf) {
        if (background.alpha > 0) {
            DrawOp fill;
            fill.kind = DrawOp::Kind::Fill;
            fill.rect = bounds;
            fill.radius = radius;
            fill.color = background.withAlpha(background.alpha * alpha);
            push(fill);
        }
        std::size_t before = ops_.size();
        recordContent(view, alpha);
        for (std::size_t i = before; i < ops_.size(); ++i)
            if (isDrawOp(ops_[i].kind)) ++drawOps;
    }
    for (const auto& sub : view.subviews()) {
        std::size_t before = ops_.size();
        record(*sub, alpha);
        for (std::size_t i = before; i < ops_.size(); ++i)
            if (isDrawOp(ops_[i].kind)) ++drawOps;
    }
    for (int i = int(clips) + int(masked); i > 0; --i) {
        DrawOp restore;
        restore.kind = DrawOp::Kind::Restore;
        push(restore);
    }
    if (drawsSelf && layer.borderWidth() > 0 && layer.borderColor().alpha > 0) {
        DrawOp border;
        border.kind = DrawOp::Kind::Stroke;
        double w = layer.borderWidth();
        border.rect = bounds.insetBy(EdgeInsets{w / 2, w / 2, w / 2, w / 2});
        border.radius = std::max(0.0, radius - w / 2);
        border.width = w;
        border.color = layer.borderColor().withAlpha(layer.borderColor().alpha * alpha);
        push(border);
    }
    if (drawOps == 0) {
        // Nothing shown by this view or below it: no operations at all.
        ops_.resize(start);
        return;
    }
    DrawOp restore;
    restore.kind = DrawOp::Kind::Restore;
    ops_.push_back(restore);
}

void ViewRenderer::recordText(const std::string& key, const std::function<std::shared_ptr<Image>()>& make,
                              const Rect& dest, double alpha) {
    auto& entry = texts_->entries[key];
    if (!entry.image && entry.used == 0) {
        entry.image = make();
        ++textImagesMade_;
    }
    entry.used = texts_->generation;
    if (!entry.image) return;
    DrawOp op;
    op.kind = DrawOp::Kind::Image;
    op.image = entry.image;
    op.rect = dest;
    // A picture of part of a box too large for one goes over that part only.
    const Size pictured = entry.image->size();
    op.rect.size.width = std::min(op.rect.size.width, pictured.width);
    op.rect.size.height = std::min(op.rect.size.height, pictured.height);
    op.alpha = alpha;
    ops_.push_back(std::move(op));
}

// What an image view draws: the image itself, or, for a resizable image, the image drawn
// at the rectangle's size by its caps, and for a template the shape in the tint colour.
std::shared_ptr<const Image> ViewRenderer::shownImage(const ImagePtr& image, Size size, Color tint) {
    const bool templated = image->renderingMode() == ImageRenderingMode::AlwaysTemplate;
    if (!image->isResizable() && !templated) return image;
    char key[160];
    std::snprintf(key, sizeof key, "%p|%.3f|%.3f|%d|%.4f,%.4f,%.4f,%.4f", static_cast<const void*>(image.get()),
                  size.width, size.height, templated ? 1 : 0, tint.red, tint.green, tint.blue, tint.alpha);
    auto& entry = images_->entries[key];
    entry.used = texts_->generation;
    if (entry.image && entry.source.lock() == image) return entry.image;
    entry.source = image;
    ImagePtr shown = image;
    if (image->isResizable()) shown = image->drawnAtSize(size, scale_);
    if (shown && templated) shown = shown->filledWithColor(tint);
    entry.image = shown;
    return shown;
}

void ViewRenderer::recordContent(View& view, double alpha) {
    const Rect bounds = view.bounds();
    auto keyed = [&](std::string key) {
        appendNumber(key, bounds.size.width);
        appendNumber(key, bounds.size.height);
        appendNumber(key, scale_);
        return key;
    };
    if (auto* effect = dynamic_cast<VisualEffectView*>(&view)) {
        // The blur's tint over what lies behind it (no blur itself): the cover of a popup
        // dims the screen, a light one washes it out.
        DrawOp op;
        op.kind = DrawOp::Kind::Fill;
        op.rect = bounds;
        op.radius = view.layer().cornerRadius();
        const Color tint = blurTint(effect->effectStyle());
        op.color = tint.withAlpha(tint.alpha * alpha);
        ops_.push_back(std::move(op));
        return;
    }
    if (auto* iv = dynamic_cast<ImageView*>(&view)) {
        if (ImagePtr image = iv->displayedImage()) {
            DrawOp op;
            op.kind = DrawOp::Kind::Image;
            op.rect = imageRect(view.contentMode(), image->size(), bounds);
            op.image = shownImage(image, op.rect.size, view.tintColor());
            op.alpha = alpha;
            if (op.image) ops_.push_back(std::move(op));
        }
        return;
    }
    if (auto* label = dynamic_cast<Label*>(&view)) {
        const double scale = scale_;
        // A label taller than the largest picture (a long comment, thousands of points high)
        // gets a picture of the window of it that shows, from its top down, its text laid out
        // from its first line: a window as high as the largest picture, at steps of half that,
        // so that scrolling makes a new picture every half window only.
        Rect box = bounds;
        float offset = 0;
        std::string window;
        const double highest = largestPictureHeight(bounds.size.width, scale);
        if (bounds.size.height > highest) {
            const Rect shown = visiblePart(view);
            const double from = shown.isNull() ? 0 : shown.minY() - bounds.origin.y;
            const double to = shown.isNull() ? 0 : shown.maxY() - bounds.origin.y;
            const double lowest = bounds.size.height - highest;  // the last window's top
            const double step = highest / 2;
            const double index = std::clamp(std::floor(from / step), 0.0, std::ceil(lowest / step));
            double top = std::min(index * step, lowest);
            window = "W" + std::to_string(static_cast<long long>(index)) + ",";
            // A view taller than half a window (a tall screen at a high scale): the window
            // starts where it does.
            if (to > top + highest) {
                top = std::floor(std::clamp(from, 0.0, lowest));
                window = "T" + std::to_string(static_cast<long long>(top)) + ",";
            }
            box = {bounds.origin.x, bounds.origin.y + top, bounds.size.width, highest};
            offset = static_cast<float>(top);
        }
        const bool windowed = !window.empty();
        auto windowKey = [&](std::string key) { return keyed(window + key); };
        std::string key;
        TextBlockSpec spec;
        if (label->attributedText() && label->attributedText()->length() > 0) {
            spec = attributedSpec(*label->displayedAttributedText(), label->font(), label->textColor(), key);
            if (label->numberOfLines() != 1) {
                spec.maxWidth = static_cast<float>(bounds.size.width);
                spec.mode = label->lineBreakMode() == LineBreakMode::CharWrap ? text::LineBreakMode::CharWrap
                                                                              : text::LineBreakMode::WordWrap;
            }
            spec.maxLines = label->numberOfLines();
        } else {
            // Plain text: the key comes from what decides the picture, so the lines are broken
            // and measured only when it changes.
            if (label->text().empty()) return;
            key = "L";
            appendFont(key, label->font());
            appendColor(key, label->textColor());
            appendNumber(key, label->numberOfLines());
            appendNumber(key, static_cast<int>(label->lineBreakMode()));
            appendNumber(key, label->adjustsFontSizeToFitWidth() ? label->minimumScaleFactor() : -1);
            appendNumber(key, static_cast<int>(label->textAlignment()));
            key += label->text();
            auto make = [label, bounds, box, offset, windowed, scale] {
                Font font = label->font();
                std::string joined;
                if (label->adjustsFontSizeToFitWidth() && label->numberOfLines() == 1) {
                    // One line shrunk to the width, down to the minimum scale.
                    double width =
                        text::measureText(platformFont(font), label->text(), 0, text::LineBreakMode::NoWrap).width;
                    if (width > bounds.size.width && width > 0)
                        font = font.withSize(font.pointSize *
                                             std::max(label->minimumScaleFactor(), bounds.size.width / width));
                    // The line as the label shows it: whole, or cut when even its smallest
                    // size is too wide.
                    std::vector<std::string> shown = label->displayedLines();
                    if (!shown.empty()) joined = shown.front();
                } else {
                    std::vector<std::string> lines = label->displayedLines();
                    for (std::size_t i = 0; i < lines.size(); ++i) {
                        if (i) joined += '\n';
                        joined += lines[i];
                    }
                }
                if (joined.empty()) return std::shared_ptr<Image>();
                std::string unused;
                TextBlockSpec plain = plainSpec(joined, font, label->textColor(), unused);
                plain.alignment = label->textAlignment();
                plain.top = windowed;
                plain.offset = offset;
                return rasterizeBlock(plain, box.size, scale);
            };
            recordText(windowKey(key), make, box, alpha);
            return;
        }
        spec.alignment = label->textAlignment();
        spec.top = windowed;
        spec.offset = offset;
        appendNumber(key, static_cast<int>(spec.alignment));
        appendNumber(key, spec.maxLines);
        recordText(windowKey(key), [&] { return rasterizeBlock(spec, box.size, scale); }, box, alpha);
        return;
    }
    if (auto* field = dynamic_cast<TextField*>(&view)) {
        double inset = 0;
        if (field->borderStyle() == TextBorderStyle::RoundedRect) {
            inset = 7;
            DrawOp fill;
            fill.kind = DrawOp::Kind::Fill;
            fill.rect = bounds;
            fill.radius = 5;
            fill.color = Color::whiteColor().withAlpha(alpha);
            ops_.push_back(fill);
            DrawOp border = fill;
            border.kind = DrawOp::Kind::Stroke;
            border.rect = bounds.insetBy(EdgeInsets{0.25, 0.25, 0.25, 0.25});
            border.width = 0.5;
            border.color = Color::white(0.8, alpha);
            ops_.push_back(border);
        } else if (field->borderStyle() == TextBorderStyle::Line || field->borderStyle() == TextBorderStyle::Bezel) {
            inset = 4;
            DrawOp border;
            border.kind = DrawOp::Kind::Stroke;
            border.rect = bounds.insetBy(EdgeInsets{0.5, 0.5, 0.5, 0.5});
            border.width = 1;
            border.color = Color::black().withAlpha(alpha);
            ops_.push_back(border);
        }
        Rect textBox{bounds.origin.x + inset, bounds.origin.y, std::max(0.0, bounds.size.width - 2 * inset),
                     bounds.size.height};
        // The shown text: the text (bullets for secure entry), else the placeholder.
        const bool placeholder = field->text().empty();
        std::string shown = placeholder ? std::string() : field->displayedText();
        std::string key;
        TextBlockSpec spec;
        if (!placeholder && field->attributedText() && !shown.empty() && !field->isSecureTextEntry())
            spec = attributedSpec(*field->attributedText(), field->font(), field->textColor(), key);
        else
            spec = plainSpec(placeholder ? field->placeholder() : shown, field->font(),
                             placeholder ? Color::white(0.7) : field->textColor(), key);
        spec.alignment = field->textAlignment();
        appendNumber(key, static_cast<int>(spec.alignment));
        const double scale = scale_;
        if (!spec.text.empty())
            recordText(keyed(key), [&] { return rasterizeBlock(spec, textBox.size, scale); }, textBox, alpha);
        if (field->isFirstResponder()) {
            // The caret after the text (its start when only the placeholder shows).
            text::Font font = platformFont(field->font());
            double width = placeholder ? 0 : text::measureText(font, shown, 0, text::LineBreakMode::NoWrap).width;
            double lineHeight = font.metrics().lineHeight;
            // Where the aligned text starts, then its end.
            double x = textBox.origin.x;
            if (field->textAlignment() == TextAlignment::Center) x += (textBox.size.width - width) / 2;
            else if (field->textAlignment() == TextAlignment::Right) x += textBox.size.width - width;
            x += width;
            DrawOp caret;
            caret.kind = DrawOp::Kind::Fill;
            caret.rect = {std::min(x, textBox.origin.x + textBox.size.width - 2), bounds.origin.y + (bounds.size.height - lineHeight) / 2,
                          2, lineHeight};
            caret.color = Color::rgba(0, 0.48, 1, alpha);
            ops_.push_back(caret);
        }
        return;
    }
    if (auto* tv = dynamic_cast<TextView*>(&view)) {
        // Text from the top left of the content inside the container inset and the line
        // padding, wrapped at the width, scrolled with the content (the part in sight is
        // drawn); the placeholder while empty; the caret at the selection.
        EdgeInsets in = tv->textContainerInset();
        constexpr double kPadding = 5;
        const double textTop = in.top;
        const double shownTop = std::max(textTop, bounds.origin.y);
        Rect textBox{in.left + kPadding, shownTop,
                     std::max(0.0, bounds.size.width - in.left - in.right - 2 * kPadding),
                     std::max(0.0, bounds.maxY() - shownTop)};
        const bool placeholder = tv->text().empty();
        std::string key;
        TextBlockSpec spec;
        if (!placeholder && tv->attributedText()) {
            // Links draw in the text view's link colour, over their own colour.
            AttributedString shown = *tv->attributedText();
            TextAttributes linkColour;
            linkColour.foregroundColor = tv->linkColor();
            for (const auto& run : tv->attributedText()->runs())
                if (run.attributes.link) shown.addAttributes(run.location, run.length, linkColour);
            spec = attributedSpec(shown, tv->font(), tv->textColor(), key);
        }
        else
            spec = plainSpec(placeholder ? tv->placeholder() : tv->text(), tv->font(),
                             placeholder ? tv->placeholderColor() : tv->textColor(), key);
        spec.alignment = tv->textAlignment();
        spec.maxWidth = static_cast<float>(textBox.size.width);
        spec.mode = text::LineBreakMode::WordWrap;
        spec.top = true;
        spec.offset = static_cast<float>(shownTop - textTop);
        appendNumber(key, static_cast<int>(spec.alignment));
        appendNumber(key, spec.offset);
        key += "T";
        const double scale = scale_;
        if (!spec.text.empty())
            recordText(keyed(key), [&] { return rasterizeBlock(spec, textBox.size, scale); }, textBox, alpha);
        if (tv->isFirstResponder()) {
            // At the selection's end, where the text view lays it out; kept inside the text's
            // width.
            Rect at = tv->caretRectForPosition(tv->selectedRange().end());
            const double right = textBox.origin.x + std::max(0.0, textBox.size.width - at.size.width);
            at.origin.x = std::clamp(at.origin.x, textBox.origin.x, std::max(textBox.origin.x, right));
            DrawOp caret;
            caret.kind = DrawOp::Kind::Fill;
            caret.rect = at;
            caret.color = Color::rgba(0, 0.48, 1, alpha);
            ops_.push_back(caret);
        }
        return;
    }
    if (auto* cell = dynamic_cast<TableViewCell*>(&view)) {
        // The separator line under a row of a table that shows them.
        View* parent = cell->superview();
        auto* table = parent ? dynamic_cast<TableView*>(parent) : nullptr;
        if (table && table->separatorStyle() == TableViewSeparatorStyle::SingleLine) {
            DrawOp line;
            line.kind = DrawOp::Kind::Fill;
            line.rect = {bounds.origin.x + 15, bounds.origin.y + bounds.size.height - 0.5,
                         std::max(0.0, bounds.size.width - 15), 0.5};
            line.color = Color::rgb255(200, 199, 204, alpha);
            ops_.push_back(line);
        }
    }
}

namespace {

double area(const Rect& r) { return r.isNull() ? 0 : r.size.width * r.size.height; }

// Merges rectangles that overlap into their union, until none overlap.
void mergeOverlapping(std::vector<Rect>& rects) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                if (!rects[i].intersects(rects[j])) continue;
                rects[i] = rects[i].unionWith(rects[j]);
                rects.erase(rects.begin() + static_cast<long>(j));
                merged = true;
                break;
            }
        }
    }
}

}  // namespace

std::vector<Rect> coveredRects(const std::vector<DrawOp>& ops, std::size_t limit) {
    struct State {
        AffineTransform matrix;
        Rect clip = Rect::null();  // null: unclipped
    };
    State state;
    std::vector<State> stack;
    std::vector<Rect> rects;
    auto paint = [&](Rect shape) {
        Rect r = state.matrix.apply(shape);
        if (!state.clip.isNull()) r = r.intersection(state.clip);
        if (!r.isNull() && r.size.width > 0 && r.size.height > 0) rects.push_back(r);
    };
    for (const DrawOp& op : ops) {
        switch (op.kind) {
        case DrawOp::Kind::Save: stack.push_back(state); break;
        case DrawOp::Kind::Restore:
            if (!stack.empty()) {
                state = stack.back();
                stack.pop_back();
            }
            break;
        case DrawOp::Kind::Concat: state.matrix = op.transform.concat(state.matrix); break;
        case DrawOp::Kind::Clip: {
            Rect r = state.matrix.apply(op.rect);
            state.clip = state.clip.isNull() ? r : state.clip.intersection(r);
            // An empty clip paints nothing: an empty rectangle far away keeps it so.
            if (state.clip.isNull()) state.clip = Rect{-1e9, -1e9, 0, 0};
            break;
        }
        case DrawOp::Kind::Fill: paint(op.rect); break;
        case DrawOp::Kind::Stroke: paint(op.rect.insetBy(-op.width / 2, -op.width / 2)); break;
        case DrawOp::Kind::Image: paint(op.rect); break;
        }
    }
    mergeOverlapping(rects);
    // Too many: merge the pair whose union adds the least area, until few enough.
    while (rects.size() > std::max<std::size_t>(limit, 1)) {
        std::size_t bestI = 0, bestJ = 1;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                double added = area(rects[i].unionWith(rects[j])) - area(rects[i]) - area(rects[j]);
                if (added < best) {
                    best = added;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        rects[bestI] = rects[bestI].unionWith(rects[bestJ]);
        rects.erase(rects.begin() + static_cast<long>(bestJ));
        mergeOverlapping(rects);
    }
    return rects;
}

void ViewRenderer::replay(Canvas& canvas) const {
    for (const DrawOp& op : ops_) {
        switch (op.kind) {
        case DrawOp::Kind::Save: canvas.save(); break;
        case DrawOp::Kind::Restore: canvas.restore(); break;
        case DrawOp::Kind::Concat: canvas.concat(op.transform); break;
        case DrawOp::Kind::Clip: canvas.clip(op.rect, op.radius, op.corners); break;
        case DrawOp::Kind::Fill: canvas.fill(op.rect, op.radius, op.color); break;
        case DrawOp::Kind::Stroke: canvas.stroke(op.rect, op.radius, op.width, op.color); break;
        case DrawOp::Kind::Image: canvas.drawImage(op.image, op.rect, op.alpha); break;
        }
    }
}

}  // namespace ui
