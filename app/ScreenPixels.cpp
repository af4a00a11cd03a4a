#include "app/ScreenPixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "platform/ui/Label.h"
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

namespace {

// What a view's text draws alone, as textMask says; the label draws `text` in place of its
// own while the mask is drawn, when one is given.
std::shared_ptr<ui::Image> drawTextAlone(ui::View& view, double scale, ui::Point shift,
                                         const std::optional<ui::AttributedString>& text = std::nullopt) {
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
    auto* label = text ? dynamic_cast<ui::Label*>(&view) : nullptr;
    std::optional<ui::AttributedString> own;
    std::string plain;
    if (label) {
        own = label->attributedText();
        plain = label->text();
        label->setAttributedText(*text);
    }
    ui::ViewRenderer renderer(scale);
    renderer.update({&view});
    if (label) {
        if (own) label->setAttributedText(*own);
        else label->setText(plain);
    }
    for (ui::View* sub : shown) sub->setHidden(false);
    ui::PixelCanvas canvas(static_cast<int>(w), static_cast<int>(h), scale);
    canvas.concat(placement.inverted().concat(
        ui::AffineTransform::translation(shift.x - bounds.origin.x, shift.y - bounds.origin.y)));
    PicturesOnly only(canvas);
    renderer.replay(only);
    return canvas.toImage(scale);
}

// The colour a run's letters are filled with: an outline drawn alone fills them with its own.
ui::Color fillOf(const ui::TextAttributes& a, ui::Color textColour) {
    const ui::Color fill = a.foregroundColor.value_or(textColour);
    return a.strokeWidth && *a.strokeWidth > 0 ? a.strokeColor.value_or(fill) : fill;
}

// The text with the letters of the colour alone, filled: outlines round a fill and
// shadows dropped, letters of other colours and pictures set in the text left clear.
ui::AttributedString lettersOf(const ui::AttributedString& text, ui::Color textColour, ui::Color colour) {
    ui::AttributedString out(text.string());
    for (const auto& run : spansOf(text)) {
        ui::TextAttributes a = run.attributes;
        const bool mine = fillOf(a, textColour) == colour;
        if (a.strokeWidth && *a.strokeWidth < 0) a.strokeWidth = 0;
        a.shadow.reset();
        if (!mine) {
            a.foregroundColor = ui::Color::clear();
            a.foregroundPatternImage.reset();
            a.strokeColor = ui::Color::clear();
        }
        if (a.attachment && a.attachment->image) {
            const ui::Image& picture = *a.attachment->image;
            const int w = std::max(1, picture.pixelWidth()), h = std::max(1, picture.pixelHeight());
            a.attachment->image = std::make_shared<ui::Image>(
                w, h, picture.scale(), std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 0));
        }
        // Underlines and strike-throughs are drawn in the letters' colour: they stay.
        out.addAttributes(run.location, run.length, a);
    }
    return out;
}

}  // namespace

std::vector<ui::AttributedString::Run> spansOf(const ui::AttributedString& text) {
    std::set<std::size_t> cuts{0, text.length()};
    for (const auto& run : text.runs()) {
        cuts.insert(std::min(run.location, text.length()));
        cuts.insert(std::min(run.location + run.length, text.length()));
    }
    std::vector<ui::AttributedString::Run> spans;
    for (auto at = cuts.begin(); std::next(at) != cuts.end(); ++at)
        spans.push_back({*at, *std::next(at) - *at, text.attributesAt(*at)});
    return spans;
}

std::shared_ptr<ui::Image> textMask(ui::View& view, double scale, ui::Point shift) {
    return drawTextAlone(view, scale, shift);
}

std::vector<std::shared_ptr<ui::Image>> letterFills(ui::Label& label, double scale, ui::Point shift) {
    std::vector<std::shared_ptr<ui::Image>> fills;
    const auto& attributed = label.attributedText();
    // A plain text has neither outline nor shadow: all it draws is its letters.
    if (!attributed || attributed->length() == 0) {
        if (auto mask = drawTextAlone(label, scale, shift)) fills.push_back(std::move(mask));
        return fills;
    }
    std::vector<ui::Color> colours;
    for (const auto& run : spansOf(*attributed)) {
        if (run.attributes.attachment) continue;
        const ui::Color colour = fillOf(run.attributes, label.textColor());
        if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
    }
    for (const ui::Color& colour : colours)
        if (auto mask = drawTextAlone(label, scale, shift, lettersOf(*attributed, label.textColor(), colour)))
            fills.push_back(std::move(mask));
    return fills;
}

TextReading readText(const ui::Image& screen, const ui::Image& drawn,
                     const std::vector<std::shared_ptr<ui::Image>>& fills, ui::Point origin, const ui::Rect& shown,
                     const std::vector<Ink>& inks, double margin, const std::vector<ui::Rect>& covers,
                     const ui::Rect& clip) {
    TextReading reading;
    if (inks.empty() || fills.empty()) return reading;
    const Pixels shot{screen}, text{drawn};
    const double s = screen.scale();
    const int mw = text.width(), mh = text.height();
    for (const auto& fill : fills)
        if (!fill || fill->pixelWidth() != mw || fill->pixelHeight() != mh) return reading;
    const int ox = static_cast<int>(std::floor(origin.x * s + 1e-6)), oy = static_cast<int>(std::floor(origin.y * s + 1e-6));
    auto mostOf = [&](const ui::Image& image) {
        const Pixels p{image};
        double most = 0;
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x) most = std::max(most, p.alpha(x, y));
        return most;
    };
    const double most = mostOf(drawn);
    if (most < 0.1) return reading;

    // Where the letters may be read: what clipping leaves of the text, on the screen; the
    // pixels around them may lie a little beyond.
    constexpr int kRing = 2;
    const int cx0 = std::max(0, static_cast<int>(std::floor(shown.minX() * s))),
              cy0 = std::max(0, static_cast<int>(std::floor(shown.minY() * s))),
              cx1 = std::min(shot.width(), static_cast<int>(std::ceil(shown.maxX() * s))),
              cy1 = std::min(shot.height(), static_cast<int>(std::ceil(shown.maxY() * s)));
    // Whether the middle of the screen's pixel lies within the rectangle (points).
    auto within = [&](const ui::Rect& r, int sx, int sy) {
        const double x = (sx + 0.5) / s, y = (sy + 0.5) / s;
        return x >= r.minX() && x < r.maxX() && y >= r.minY() && y < r.maxY();
    };
    auto uncovered = [&](int sx, int sy) {
        return std::none_of(covers.begin(), covers.end(), [&](const ui::Rect& c) { return within(c, sx, sy); });
    };
    auto readable = [&](int sx, int sy, int margin) {
        return sx >= std::max(0, cx0 - margin) && sy >= std::max(0, cy0 - margin) &&
               sx < std::min(shot.width(), cx1 + margin) && sy < std::min(shot.height(), cy1 + margin) &&
               within(clip, sx, sy) && uncovered(sx, sy);
    };

    // A grid with a margin around the masks: cell (gx, gy) is the screen's pixel
    // (ox + gx - kRing, oy + gy - kRing).
    const int gw = mw + 2 * kRing, gh = mh + 2 * kRing;
    auto cell = [&](int gx, int gy) { return static_cast<std::size_t>(gy) * gw + gx; };
    auto alphaOf = [&](const Pixels& mask, int gx, int gy) {
        const int x = gx - kRing, y = gy - kRing;
        return x >= 0 && y >= 0 && x < mw && y < mh ? mask.alpha(x, y) : 0.0;
    };
    auto seen = [&](int gx, int gy) { return shot.at(ox + gx - kRing, oy + gy - kRing); };

    // What the text draws (at least half covered) and shows.
    int left = gw, top = gh, right = -1, bottom = -1;
    std::size_t drawnCount = 0, shownCount = 0;
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
            if (alphaOf(text, gx, gy) < 0.5 * most) continue;
            ++drawnCount;
            if (!readable(ox + gx - kRing, oy + gy - kRing, 0)) continue;
            ++shownCount;
            left = std::min(left, gx), right = std::max(right, gx);
            top = std::min(top, gy), bottom = std::max(bottom, gy);
        }
    // A text mostly cut away (a row scrolled to a list's edge) is not there to be read.
    if (right < 0 || shownCount * 5 < drawnCount * 3) return reading;
    reading.ink = {(ox + left - kRing) / s, (oy + top - kRing) / s, (right - left + 1) / s, (bottom - top + 1) / s};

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
    auto byLight = [](std::vector<ui::Color>& colours) {
        const auto middle = colours.begin() + static_cast<std::ptrdiff_t>(colours.size() / 2);
        std::nth_element(colours.begin(), middle, colours.end(),
                         [](const ui::Color& a, const ui::Color& b) { return luminance(a) < luminance(b); });
        return *middle;
    };

    // Reads the letters a mask holds (at least half covered, as its most) against the
    // pixels around them that `bare` leaves (none of the letters touches them): the
    // contrast, or none where nothing is read. The letters read are marked in `letters`,
    // the colours around them added to `around`.
    using Cells = std::vector<std::uint8_t>;
    const std::size_t cells = static_cast<std::size_t>(gw) * gh;
    auto readLetters = [&](const Pixels& mask, double maskMost, const Cells& bare, Cells& letters,
                           std::vector<ui::Color>& around) -> std::optional<double> {
        Cells letter(cells, 0);
        bool any = false;
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx)
                if (alphaOf(mask, gx, gy) >= 0.5 * maskMost && readable(ox + gx - kRing, oy + gy - kRing, 0))
                    letter[cell(gx, gy)] = letters[cell(gx, gy)] = 1, any = true;
        if (!any) return std::nullopt;
        // The pixels around the letters: those no letter touches, a little away from the
        // letters (the screen may draw them a fraction of a pixel apart from the mask, and
        // their soft edges with them).
        Cells away(cells, kRing + 1);
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx) {
                if (!letter[cell(gx, gy)]) continue;
                for (int dy = -kRing; dy <= kRing; ++dy)
                    for (int dx = -kRing; dx <= kRing; ++dx) {
                        const int x = gx + dx, y = gy + dy;
                        if (x < 0 || y < 0 || x >= gw || y >= gh) continue;
                        const auto d = static_cast<std::uint8_t>(std::max(std::abs(dx), std::abs(dy)));
                        away[cell(x, y)] = std::min(away[cell(x, y)], d);
                    }
            }
        constexpr int kApart = 2;
        Cells ring(cells, 0);
        std::vector<ui::Color> ringColours;
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx) {
                const std::size_t c = cell(gx, gy);
                if (away[c] < kApart || away[c] > kRing || !bare[c] || !aroundable(ox + gx - kRing, oy + gy - kRing))
                    continue;
                ring[c] = 1;
                ringColours.push_back(seen(gx, gy));
            }
        if (ringColours.empty()) return std::nullopt;
        around.insert(around.end(), ringColours.begin(), ringColours.end());
        std::vector<ui::Color> sorted = ringColours;
        const ui::Color ground = byLight(sorted);

        // The letters' colour: each letter pixel as the screen shows it, less the share its
        // coverage leaves to what lies around it (the pixels around it nearby, else the
        // middle of them all); the middle of those by their light.
        constexpr int kNearby = 3;
        std::vector<ui::Color> own;
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx) {
                if (!letter[cell(gx, gy)]) continue;
                double r = 0, g = 0, b = 0;
                int n = 0;
                for (int y = std::max(0, gy - kNearby); y <= std::min(gh - 1, gy + kNearby); ++y)
                    for (int x = std::max(0, gx - kNearby); x <= std::min(gw - 1, gx + kNearby); ++x)
                        if (ring[cell(x, y)]) {
                            const ui::Color c = seen(x, y);
                            r += c.red, g += c.green, b += c.blue, ++n;
                        }
                const ui::Color back = n ? ui::Color::rgba(r / n, g / n, b / n) : ground;
                const double a = std::min(1.0, alphaOf(mask, gx, gy));
                const ui::Color c = seen(gx, gy);
                auto fill = [&](double on, double under) { return std::clamp((on - (1 - a) * under) / a, 0.0, 1.0); };
                own.push_back(ui::Color::rgba(fill(c.red, back.red), fill(c.green, back.green), fill(c.blue, back.blue)));
            }
        const ui::Color colour = byLight(own);

        // Read by the worst tenth of the pixels around the letters; a few pixels only (a
        // text filling a small label) by their middle: one stray pixel of a neighbour does
        // not speak for them.
        std::vector<double> contrasts;
        contrasts.reserve(ringColours.size());
        for (const ui::Color& back : ringColours) contrasts.push_back(contrastRatio(colour, back));
        std::sort(contrasts.begin(), contrasts.end());
        return contrasts[contrasts.size() < 16 ? contrasts.size() / 2 : contrasts.size() / 10];
    };

    // The letters' own fill, each colour apart (the text reads as its worst colour), around
    // them what no letter of any colour touches: an outline or shadow there is part of what
    // lies around them.
    Cells bare(cells, 1), fillLetters(cells, 0), drawnLetters(cells, 0);
    std::vector<Pixels> masks;
    std::vector<double> mosts;
    for (const auto& fill : fills) {
        masks.push_back({*fill});
        mosts.push_back(mostOf(*fill));
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx)
                if (mosts.back() >= 0.1 && alphaOf(masks.back(), gx, gy) >= 0.02 * mosts.back()) bare[cell(gx, gy)] = 0;
    }
    std::vector<ui::Color> fillAround;
    std::optional<double> least;
    for (std::size_t k = 0; k < masks.size(); ++k) {
        if (mosts[k] < 0.1) continue;
        if (auto read = readLetters(masks[k], mosts[k], bare, fillLetters, fillAround))
            least = std::min(least.value_or(21), *read);
    }
    if (!least) return reading;
    // An outline or shadow that makes the letters readable (pale letters outlined dark, a
    // shadow that carries their strokes) counts with them: the whole text as drawn, against
    // what it leaves bare.
    Cells drawnBare(cells, 1);
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) drawnBare[cell(gx, gy)] = alphaOf(text, gx, gy) < 0.02 * most;
    std::vector<ui::Color> drawnAround;
    if (auto whole = readLetters(text, most, drawnBare, drawnLetters, drawnAround)) least = std::max(*least, *whole);
    reading.read = true;
    reading.contrast = *least;

    // Whether the letters show: enough of the pixels the text draws stand apart from what
    // lies around it, towards the text (small letters drawn soft only part of the way).
    // Only where the text and what lies around it differ enough to tell.
    const Cells& shownLetters = drawnAround.empty() ? fillLetters : drawnLetters;
    std::vector<ui::Color>& shownAround = drawnAround.empty() ? fillAround : drawnAround;
    auto drawnOn = [](const Ink& i, ui::Color back) { return over(i.colour, back); };
    const ui::Color middle = byLight(shownAround);
    bool telling = false;
    for (const Ink& i : inks) telling = telling || contrastRatio(drawnOn(i, middle), middle) >= 1.5;
    if (telling) {
        std::size_t letterPixels = 0, textLike = 0;
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx) {
                if (!shownLetters[cell(gx, gy)]) continue;
                ++letterPixels;
                const double apart = distance(seen(gx, gy), middle);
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

std::size_t lettersWithin(const ui::Image& mask, ui::Point origin, const ui::Rect& rect, double scale) {
    return lettersWithin(mask, origin, rect, scale, nullptr);
}

std::size_t lettersWithin(const ui::Image& mask, ui::Point origin, const ui::Rect& rect, double scale,
                          const std::function<bool(ui::Point)>& painted) {
    const Pixels letters{mask};
    const int ox = static_cast<int>(std::floor(origin.x * scale + 1e-6)),
              oy = static_cast<int>(std::floor(origin.y * scale + 1e-6));
    double most = 0;
    for (int y = 0; y < letters.height(); ++y)
        for (int x = 0; x < letters.width(); ++x) most = std::max(most, letters.alpha(x, y));
    std::size_t count = 0;
    if (most < 0.1) return count;
    // The mask's pixels whose middle lies within the rectangle.
    const int x0 = std::max(0, static_cast<int>(std::ceil(rect.minX() * scale - 0.5)) - ox),
              y0 = std::max(0, static_cast<int>(std::ceil(rect.minY() * scale - 0.5)) - oy),
              x1 = std::min(letters.width(), static_cast<int>(std::ceil(rect.maxX() * scale - 0.5)) - ox),
              y1 = std::min(letters.height(), static_cast<int>(std::ceil(rect.maxY() * scale - 0.5)) - oy);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (letters.alpha(x, y) >= 0.5 * most)
                count += !painted || painted({(ox + x + 0.5) / scale, (oy + y + 0.5) / scale});
    return count;
}

double paintedShare(const ui::Image& picture, const ui::Rect& part) {
    const Pixels p{picture};
    const int w = p.width(), h = p.height();
    if (w <= 0 || h <= 0 || picture.pixels().size() < static_cast<std::size_t>(w) * h * 4) return 0;
    // The pixels whose middle lies within the part.
    const int x0 = std::clamp(static_cast<int>(std::ceil(part.minX() * w - 0.5)), 0, w),
              x1 = std::clamp(static_cast<int>(std::ceil(part.maxX() * w - 0.5)), 0, w),
              y0 = std::clamp(static_cast<int>(std::ceil(part.minY() * h - 0.5)), 0, h),
              y1 = std::clamp(static_cast<int>(std::ceil(part.maxY() * h - 0.5)), 0, h);
    if (x1 <= x0 || y1 <= y0) return 0;
    long painted = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) painted += p.alpha(x, y) >= 0.5;
    return static_cast<double>(painted) / (static_cast<long>(x1 - x0) * (y1 - y0));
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
