#include "app/ScreenPixels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/ui/View.h"
#include "platform/ui/render/Snapshot.h"
#include "platform/ui/render/ViewRenderer.h"

namespace app::pixels {
namespace {

// sRGB channel (0..255) to linear light.
const std::array<double, 256>& linearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

int byte(double c) { return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); }

double luminance(ui::Color c) {
    const auto& t = linearTable();
    return 0.2126 * t[byte(c.red)] + 0.7152 * t[byte(c.green)] + 0.0722 * t[byte(c.blue)];
}

double ratio(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

// The largest difference of two colours in one channel (0..1).
double distance(ui::Color a, ui::Color b) {
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// Draws only the pictures (text is drawn as pictures) of what the renderer recorded.
class PicturesOnly : public ui::Canvas {
public:
    explicit PicturesOnly(ui::Canvas& target) : target_(target) {}
    void save() override { target_.save(); }
    void restore() override { target_.restore(); }
    void concat(const ui::AffineTransform& t) override { target_.concat(t); }
    void clip(const ui::Rect& rect, double radius, unsigned corners) override { target_.clip(rect, radius, corners); }
    void fill(const ui::Rect&, double, ui::Color) override {}
    void stroke(const ui::Rect&, double, double, ui::Color) override {}
    void drawImage(const std::shared_ptr<const ui::Image>& image, const ui::Rect& dest, double alpha) override {
        target_.drawImage(image, dest, alpha);
    }

private:
    ui::Canvas& target_;
};

// A picture's pixels read as opaque colours over a screen.
struct Pixels {
    const ui::Image& image;
    int width() const { return image.pixelWidth(); }
    int height() const { return image.pixelHeight(); }
    ui::Color at(int x, int y) const {
        const std::uint8_t* p = image.pixels().data() + (static_cast<std::size_t>(y) * width() + x) * 4;
        return ui::Color::rgb255(p[0], p[1], p[2]);
    }
    double alpha(int x, int y) const {
        return image.pixels()[(static_cast<std::size_t>(y) * width() + x) * 4 + 3] / 255.0;
    }
};

}  // namespace

double contrastRatio(ui::Color a, ui::Color b) { return ratio(luminance(a), luminance(b)); }

ui::Color over(ui::Color top, ui::Color bottom) {
    const double a = std::clamp(top.alpha, 0.0, 1.0);
    return ui::Color::rgba(top.red * a + bottom.red * (1 - a), top.green * a + bottom.green * (1 - a),
                           top.blue * a + bottom.blue * (1 - a));
}

std::shared_ptr<ui::Image> textMask(ui::View& view, double scale, ui::Point shift) {
    const ui::AffineTransform placement = ui::ViewRenderer::placementInSuperview(view);
    if (!placement.isInvertible() || !(scale > 0)) return nullptr;
    const ui::Rect bounds = ui::ViewRenderer::shownBounds(view);
    // A pixel more each way for the shift.
    const double w = std::ceil(bounds.size.width * scale) + 1, h = std::ceil(bounds.size.height * scale) + 1;
    if (!(w >= 1 && h >= 1) || w > ui::kMaxSnapshotSide || h > ui::kMaxSnapshotSide) return nullptr;
    // The view's own letters only: what its subviews draw (a picture laid over the text)
    // is not part of them, so they stay out of the mask while it is drawn.
    std::vector<ui::View*> shown;
    for (const auto& sub : view.subviews())
        if (!sub->isHidden()) shown.push_back(sub.get());
    for (ui::View* sub : shown) sub->setHidden(true);
    ui::ViewRenderer renderer(scale);
    renderer.update({&view});
    for (ui::View* sub : shown) sub->setHidden(false);
    ui::PixelCanvas canvas(static_cast<int>(w), static_cast<int>(h), scale);
    canvas.concat(placement.inverted().concat(
        ui::AffineTransform::translation(shift.x - bounds.origin.x, shift.y - bounds.origin.y)));
    PicturesOnly only(canvas);
    renderer.replay(only);
    return canvas.toImage(scale);
}

TextReading readText(const ui::Image& screen, const ui::Image& mask, ui::Point origin, const ui::Rect& shown,
                     const std::vector<Ink>& inks, double margin, const std::vector<ui::Rect>& covers) {
    TextReading reading;
    if (inks.empty()) return reading;
    const Pixels shot{screen}, letters{mask};
    const double s = screen.scale();
    const int mw = letters.width(), mh = letters.height();
    const int ox = static_cast<int>(std::floor(origin.x * s + 1e-6)), oy = static_cast<int>(std::floor(origin.y * s + 1e-6));
    double most = 0;
    for (int y = 0; y < mh; ++y)
        for (int x = 0; x < mw; ++x) most = std::max(most, letters.alpha(x, y));
    if (most < 0.1) return reading;

    // Where the letters may be read: what clipping leaves of the text, on the screen; the
    // pixels around them may lie a little beyond.
    constexpr int kRing = 2;
    const int cx0 = std::max(0, static_cast<int>(std::floor(shown.minX() * s))),
              cy0 = std::max(0, static_cast<int>(std::floor(shown.minY() * s))),
              cx1 = std::min(shot.width(), static_cast<int>(std::ceil(shown.maxX() * s))),
              cy1 = std::min(shot.height(), static_cast<int>(std::ceil(shown.maxY() * s)));
    auto uncovered = [&](int sx, int sy) {
        for (const ui::Rect& c : covers)
            if ((sx + 0.5) / s >= c.minX() && (sx + 0.5) / s < c.maxX() && (sy + 0.5) / s >= c.minY() &&
                (sy + 0.5) / s < c.maxY())
                return false;
        return true;
    };
    auto readable = [&](int sx, int sy, int margin) {
        return sx >= std::max(0, cx0 - margin) && sy >= std::max(0, cy0 - margin) &&
               sx < std::min(shot.width(), cx1 + margin) && sy < std::min(shot.height(), cy1 + margin) &&
               uncovered(sx, sy);
    };

    // The letters (at least half covered) and the pixels around them: those no letter
    // touches, a little away from the letters (the screen may draw them a fraction of a
    // pixel apart from the mask, and their soft edges with them), on a grid with a margin
    // around the mask.
    constexpr int kApart = 2;
    const int gw = mw + 2 * kRing, gh = mh + 2 * kRing;
    std::vector<std::uint8_t> ink(static_cast<std::size_t>(gw) * gh, 0);
    auto cell = [&](int gx, int gy) { return static_cast<std::size_t>(gy) * gw + gx; };
    auto maskAlpha = [&](int gx, int gy) {
        const int x = gx - kRing, y = gy - kRing;
        return x >= 0 && y >= 0 && x < mw && y < mh ? letters.alpha(x, y) / most : 0.0;
    };
    int left = gw, top = gh, right = -1, bottom = -1;
    std::size_t letterCount = 0, shownCount = 0;
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
            if (maskAlpha(gx, gy) < 0.5) continue;
            ++letterCount;
            if (!readable(ox + gx - kRing, oy + gy - kRing, 0)) continue;
            ++shownCount;
            ink[cell(gx, gy)] = 1;
            left = std::min(left, gx), right = std::max(right, gx);
            top = std::min(top, gy), bottom = std::max(bottom, gy);
        }
    // A text mostly cut away (a row scrolled to a list's edge) is not there to be read.
    if (right < 0 || shownCount * 5 < letterCount * 3) return reading;
    reading.read = true;
    reading.ink = {(ox + left - kRing) / s, (oy + top - kRing) / s, (right - left + 1) / s, (bottom - top + 1) / s};
    // The distance of each cell from the letters' edges (Chebyshev), up to kRing + 1.
    std::vector<std::uint8_t> away(ink.size(), kRing + 1);
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
            if (!ink[cell(gx, gy)]) continue;
            for (int dy = -kRing; dy <= kRing; ++dy)
                for (int dx = -kRing; dx <= kRing; ++dx) {
                    const int x = gx + dx, y = gy + dy;
                    if (x < 0 || y < 0 || x >= gw || y >= gh) continue;
                    const auto d = static_cast<std::uint8_t>(std::max(std::abs(dx), std::abs(dy)));
                    away[cell(x, y)] = std::min(away[cell(x, y)], d);
                }
        }
    auto near = [&](std::size_t c) { return away[c] >= kApart && away[c] <= kRing; };

    const int beyond = std::min(kRing, static_cast<int>(std::lround(margin * s)));
    // Without a margin, only the pixels wholly within the text's rectangle (a background of
    // its own covers part of the pixels at its edges).
    auto aroundable = [&](int sx, int sy) {
        if (beyond > 0) return readable(sx, sy, beyond);
        return sx >= std::max(0, static_cast<int>(std::ceil(shown.minX() * s - 1e-6))) &&
               sy >= std::max(0, static_cast<int>(std::ceil(shown.minY() * s - 1e-6))) &&
               sx < std::min(shot.width(), static_cast<int>(std::floor(shown.maxX() * s + 1e-6))) &&
               sy < std::min(shot.height(), static_cast<int>(std::floor(shown.maxY() * s + 1e-6))) &&
               uncovered(sx, sy);
    };
    std::vector<ui::Color> around;
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
            const int sx = ox + gx - kRing, sy = oy + gy - kRing;
            if (near(cell(gx, gy)) && maskAlpha(gx, gy) < 0.02 && aroundable(sx, sy)) around.push_back(shot.at(sx, sy));
        }
    if (around.empty()) {
        reading.read = false;
        return reading;
    }

    // The contrast of each pixel around the letters with the letters drawn over it (the
    // least of the text's colours); the text is read by the worst tenth.
    auto drawnOn = [](const Ink& i, ui::Color back) { return over(i.colour, back); };
    std::vector<double> contrasts;
    contrasts.reserve(around.size());
    for (const ui::Color& back : around) {
        double least = 21;
        for (const Ink& i : inks) {
            double c = contrastRatio(drawnOn(i, back), back);
            if (i.outlined) c = std::max(c, contrastRatio(drawnOn(i, i.outline), i.outline));
            least = std::min(least, c);
        }
        contrasts.push_back(least);
    }
    std::sort(contrasts.begin(), contrasts.end());
    // A few pixels only (a text filling a small label) are read by their middle: one stray
    // pixel of a neighbour does not speak for them.
    reading.contrast = contrasts[contrasts.size() < 16 ? contrasts.size() / 2 : contrasts.size() / 10];

    // Whether the letters show: enough of the pixels under them stand apart from what lies
    // around them, towards the text (small letters drawn soft only part of the way). Only
    // where the text and what lies around it differ enough to tell.
    std::vector<std::pair<double, std::size_t>> byLight;
    for (std::size_t i = 0; i < around.size(); ++i) byLight.emplace_back(luminance(around[i]), i);
    std::nth_element(byLight.begin(), byLight.begin() + byLight.size() / 2, byLight.end());
    const ui::Color middle = around[byLight[byLight.size() / 2].second];
    bool telling = false;
    for (const Ink& i : inks) telling = telling || contrastRatio(drawnOn(i, middle), middle) >= 1.5;
    if (telling) {
        std::size_t letterPixels = 0, textLike = 0;
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx) {
                if (!ink[cell(gx, gy)]) continue;
                const ui::Color seen = shot.at(ox + gx - kRing, oy + gy - kRing);
                ++letterPixels;
                const double apart = distance(seen, middle);
                for (const Ink& i : inks) {
                    if (apart >= 0.3 * distance(drawnOn(i, middle), middle) ||
                        (i.stroked && apart >= 0.3 * distance(drawnOn({i.outline}, middle), middle))) {
                        ++textLike;
                        break;
                    }
                }
            }
        reading.shows = textLike * 4 >= letterPixels;
    }
    return reading;
}

bool isPlain(const ui::Image& image) {
    const Pixels p{image};
    const int w = p.width(), h = p.height();
    if (w <= 0 || h <= 0 || image.pixels().size() < static_cast<std::size_t>(w) * h * 4) return false;
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (p.alpha(x, y) >= 0.5) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return false;  // nothing drawn: it hides nothing and says nothing
    // Inside the outline: a border, a rim or rounded corners lie in the outer parts.
    const int bw = right - left + 1, bh = bottom - top + 1;
    const int x0 = left + std::max(1, bw * 15 / 100), x1 = right + 1 - std::max(1, bw * 15 / 100);
    const int y0 = top + std::max(1, bh * 15 / 100), y1 = bottom + 1 - std::max(1, bh * 15 / 100);
    if (x1 - x0 < 3 || y1 - y0 < 3) return false;  // a line or a dot: too thin to say anything
    // A hollow frame (a selection ring) shows what it frames: it hides nothing.
    long clear = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) clear += p.alpha(x, y) < 0.5;
    if (clear * 2 > static_cast<long>(x1 - x0) * (y1 - y0)) return false;
    // Colours premultiplied (what shows over a dark ground), so a shape cut out of the
    // fill counts as a shape.
    auto colour = [&](int x, int y) {
        const double a = p.alpha(x, y);
        const ui::Color c = p.at(x, y);
        return ui::Color::rgba(c.red * a, c.green * a, c.blue * a, a);
    };
    auto step = [&](ui::Color a, ui::Color b) {
        return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue),
                         std::abs(a.alpha - b.alpha)}) >= 0.12;
    };
    // A line of pixels crosses a shape when it steps in and out of one: two edges or more
    // (an edge drawn over several pixels counts once). A band across the fill gives rows or
    // columns with one edge, or edges in one direction only.
    auto crossings = [&](int fixed, bool row) {
        int edges = 0;
        bool inEdge = false;
        const int from = row ? x0 : y0, to = row ? x1 : y1;
        for (int i = from; i + 1 < to; ++i) {
            const bool edge = row ? step(colour(i, fixed), colour(i + 1, fixed)) : step(colour(fixed, i), colour(fixed, i + 1));
            if (edge && !inEdge) ++edges;
            inEdge = edge;
        }
        return edges;
    };
    int rows = 0, columns = 0;
    for (int y = y0; y < y1; ++y) rows += crossings(y, true) >= 2;
    for (int x = x0; x < x1; ++x) columns += crossings(x, false) >= 2;
    const int need = std::max(2, static_cast<int>(std::lround(2 * image.scale())));
    return rows < need || columns < need;
}

}  // namespace app::pixels
