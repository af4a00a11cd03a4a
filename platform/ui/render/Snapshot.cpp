#include "platform/ui/render/Snapshot.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// Whether a point lies in the rectangle with the chosen corners rounded.
bool insideRounded(double x, double y, const Rect& r, double radius, unsigned corners) {
    if (x < r.minX() || x > r.maxX() || y < r.minY() || y > r.maxY()) return false;
    if (radius <= 0) return true;
    auto outsideCorner = [&](double cx, double cy, unsigned bit) {
        if (!(corners & bit)) return false;
        double dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy > radius * radius;
    };
    if (x < r.minX() + radius && y < r.minY() + radius) return !outsideCorner(r.minX() + radius, r.minY() + radius, CornerTopLeft);
    if (x > r.maxX() - radius && y < r.minY() + radius) return !outsideCorner(r.maxX() - radius, r.minY() + radius, CornerTopRight);
    if (x < r.minX() + radius && y > r.maxY() - radius) return !outsideCorner(r.minX() + radius, r.maxY() - radius, CornerBottomLeft);
    if (x > r.maxX() - radius && y > r.maxY() - radius) return !outsideCorner(r.maxX() - radius, r.maxY() - radius, CornerBottomRight);
    return true;
}

float overlap(double a0, double a1, double b0, double b1) {
    return static_cast<float>(std::max(0.0, std::min(a1, b1) - std::max(a0, b0)));
}

}  // namespace

PixelCanvas::PixelCanvas(int width, int height, double scale)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4, 0.f) {
    state_.matrix = AffineTransform::scale(scale, scale);
}

void PixelCanvas::save() { stack_.push_back(state_); }

void PixelCanvas::restore() {
    if (stack_.empty()) return;
    state_ = stack_.back();
    stack_.pop_back();
}

void PixelCanvas::concat(const AffineTransform& t) { state_.matrix = t.concat(state_.matrix); }

template <class Paint>
void PixelCanvas::cover(const Rect& rect, double radius, unsigned corners, Paint paint) const {
    if (rect.size.width <= 0 || rect.size.height <= 0 || width_ == 0 || height_ == 0) return;
    const AffineTransform& m = state_.matrix;
    Rect box = m.apply(rect);
    int x0 = std::max(0, static_cast<int>(std::floor(box.minX()))), x1 = std::min(width_, static_cast<int>(std::ceil(box.maxX())));
    int y0 = std::max(0, static_cast<int>(std::floor(box.minY()))), y1 = std::min(height_, static_cast<int>(std::ceil(box.maxY())));
    radius = std::min({radius, rect.size.width / 2, rect.size.height / 2});
    const bool straight = m.b == 0 && m.c == 0 && (radius <= 0 || corners == 0);
    if (!m.isInvertible()) return;
    const AffineTransform back = m.inverted();
    constexpr int kSamples = 4;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float c;
            if (straight) {
                c = overlap(x, x + 1, box.minX(), box.maxX()) * overlap(y, y + 1, box.minY(), box.maxY());
            } else {
                int in = 0;
                for (int j = 0; j < kSamples; ++j)
                    for (int i = 0; i < kSamples; ++i) {
                        Point p = back.apply(Point{x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples});
                        if (insideRounded(p.x, p.y, rect, radius, corners)) ++in;
                    }
                c = static_cast<float>(in) / (kSamples * kSamples);
            }
            if (c > 0) paint(x, y, c);
        }
}

void PixelCanvas::blend(int x, int y, const float rgba[4], float coverage) {
    std::size_t i = (static_cast<std::size_t>(y) * width_ + x);
    if (state_.clip) coverage *= (*state_.clip)[i];
    if (coverage <= 0) return;
    float* p = &pixels_[i * 4];
    const float a = rgba[3] * coverage;
    for (int k = 0; k < 3; ++k) p[k] = rgba[k] * coverage + p[k] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}

void PixelCanvas::clip(const Rect& rect, double radius, unsigned corners) {
    auto mask = std::make_shared<std::vector<float>>(static_cast<std::size_t>(width_) * height_, 0.f);
    cover(rect, radius, corners, [&](int x, int y, float c) { (*mask)[static_cast<std::size_t>(y) * width_ + x] = c; });
    if (state_.clip)
        for (std::size_t i = 0; i < mask->size(); ++i) (*mask)[i] *= (*state_.clip)[i];
    state_.clip = std::move(mask);
}

void PixelCanvas::fill(const Rect& rect, double radius, Color color) {
    const float a = static_cast<float>(std::clamp(color.alpha, 0.0, 1.0));
    const float rgba[4] = {static_cast<float>(color.red) * a, static_cast<float>(color.green) * a,
                           static_cast<float>(color.blue) * a, a};
    cover(rect, radius, AllCorners, [&](int x, int y, float c) { blend(x, y, rgba, c); });
}

void PixelCanvas::stroke(const Rect& rect, double radius, double width, Color color) {
    if (width <= 0) return;
    const float a = static_cast<float>(std::clamp(color.alpha, 0.0, 1.0));
    const float rgba[4] = {static_cast<float>(color.red) * a, static_cast<float>(color.green) * a,
                           static_cast<float>(color.blue) * a, a};
    // The band between the outline grown and shrunk by half the width.
    const double h = width / 2;
    Rect outer = rect.insetBy(EdgeInsets{-h, -h, -h, -h});
    Rect inner = rect.insetBy(EdgeInsets{h, h, h, h});
    std::vector<float> band(static_cast<std::size_t>(width_) * height_, 0.f);
    cover(outer, radius > 0 ? radius + h : 0, AllCorners,
          [&](int x, int y, float c) { band[static_cast<std::size_t>(y) * width_ + x] = c; });
    if (inner.size.width > 0 && inner.size.height > 0)
        cover(inner, std::max(0.0, radius - h), AllCorners,
              [&](int x, int y, float c) { band[static_cast<std::size_t>(y) * width_ + x] -= c; });
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float c = band[static_cast<std::size_t>(y) * width_ + x];
            if (c > 0) blend(x, y, rgba, c);
        }
}

void PixelCanvas::drawImage(const std::shared_ptr<const Image>& image, const Rect& dest, double alpha) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return;
    const AffineTransform& m = state_.matrix;
    if (!m.isInvertible()) return;
    const AffineTransform back = m.inverted();
    const int iw = image->pixelWidth(), ih = image->pixelHeight();
    const auto& px = image->pixels();
    const float fade = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
    // A premultiplied texel, clamped to the image's edge.
    auto texel = [&](int x, int y, float out[4]) {
        x = std::clamp(x, 0, iw - 1);
        y = std::clamp(y, 0, ih - 1);
        std::size_t i = (static_cast<std::size_t>(y) * iw + x) * 4;
        float a = px[i + 3] / 255.f;
        for (int k = 0; k < 3; ++k) out[k] = px[i + k] / 255.f * a;
        out[3] = a;
    };
    cover(dest, 0, AllCorners, [&](int x, int y, float c) {
        // Bilinear sampling at the pixel's centre.
        Point p = back.apply(Point{x + 0.5, y + 0.5});
        double u = (p.x - dest.minX()) / dest.size.width * iw - 0.5;
        double v = (p.y - dest.minY()) / dest.size.height * ih - 0.5;
        int ux = static_cast<int>(std::floor(u)), vy = static_cast<int>(std::floor(v));
        float fx = static_cast<float>(u - ux), fy = static_cast<float>(v - vy);
        float t00[4], t10[4], t01[4], t11[4], rgba[4];
        texel(ux, vy, t00);
        texel(ux + 1, vy, t10);
        texel(ux, vy + 1, t01);
        texel(ux + 1, vy + 1, t11);
        for (int k = 0; k < 4; ++k)
            rgba[k] = ((t00[k] * (1 - fx) + t10[k] * fx) * (1 - fy) + (t01[k] * (1 - fx) + t11[k] * fx) * fy) * fade;
        blend(x, y, rgba, c);
    });
}

void PixelCanvas::clear(Color color) {
    const float a = static_cast<float>(std::clamp(color.alpha, 0.0, 1.0));
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = static_cast<float>(color.red) * a;
        pixels_[i + 1] = static_cast<float>(color.green) * a;
        pixels_[i + 2] = static_cast<float>(color.blue) * a;
        pixels_[i + 3] = a;
    }
}

std::shared_ptr<Image> PixelCanvas::toImage(double scale) const {
    std::vector<std::uint8_t> out(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        float a = pixels_[i + 3];
        for (int k = 0; k < 3; ++k) {
            float v = a > 0 ? pixels_[i + k] / a : 0;
            out[i + k] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
        }
        out[i + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.f, 1.f) * 255));
    }
    return std::make_shared<Image>(width_, height_, scale, std::move(out));
}

std::shared_ptr<Image> snapshotView(View& view, double scale, bool opaque) {
    if (!(scale > 0)) scale = Screen::main().scale();
    view.layoutIfNeeded();
    // The renderer places the view in its superview (as it shows now, animations
    // included): undo that, so the view's bounds land at the picture's top left.
    const AffineTransform placement = ViewRenderer::placementInSuperview(view);
    if (!placement.isInvertible()) return nullptr;
    const Rect bounds = ViewRenderer::shownBounds(view);
    const double w = std::ceil(bounds.size.width * scale), h = std::ceil(bounds.size.height * scale);
    if (!(w >= 1 && h >= 1) || w > kMaxSnapshotSide || h > kMaxSnapshotSide) return nullptr;
    ViewRenderer renderer(scale);
    renderer.update({&view});
    PixelCanvas canvas(static_cast<int>(w), static_cast<int>(h), scale);
    if (opaque) canvas.clear(Color::black());
    canvas.concat(placement.inverted().concat(AffineTransform::translation(-bounds.origin.x, -bounds.origin.y)));
    renderer.replay(canvas);
    return canvas.toImage(scale);
}

}  // namespace ui
