/*
 * Draws one view and its subviews into an opaque RGBA image on the CPU. snapshotView builds a
 * starting transform that cancels the view's placement in its superview, moves its shown bounds
 * origin to the image's corner and scales points to pixels. It then has a fresh ViewRenderer
 * record the view as its only root and replays the operations into a RasterCanvas. RasterCanvas
 * keeps a current matrix and a list of clips, saved and restored together, and sends every fill,
 * stroke and image through paint. paint samples each pixel centre in the shape's device box, drops
 * pixels outside any clip and blends the shader's colour source-over.
 */
#include "platform/ui/render/ViewSnapshot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/render/ViewRenderer.h"

namespace ui {
namespace {

// Whether a point lies in the rectangle with the chosen corners rounded by the radius.
bool insideRoundedRect(Point p, const Rect& rect, double radius, unsigned corners) {
    Rect r = rect.standardized();
    if (!r.contains(p)) return false;
    // The radius is capped at half the smaller side, so a 10 by 4 rectangle asked for radius 5
    // rounds with 2; a non-positive radius leaves the plain rectangle test.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) return true;
    // A point is in a corner zone only when it lies within the radius of both a vertical and a
    // horizontal edge; outside every zone, or in a corner left out of the mask, the rectangle test
    // has already decided.
    const bool left = p.x < r.minX() + radius, right = p.x > r.maxX() - radius;
    const bool top = p.y < r.minY() + radius, bottom = p.y > r.maxY() - radius;
    double cx, cy;
    if (left && top && (corners & CornerTopLeft)) cx = r.minX() + radius, cy = r.minY() + radius;
    else if (right && top && (corners & CornerTopRight)) cx = r.maxX() - radius, cy = r.minY() + radius;
    else if (left && bottom && (corners & CornerBottomLeft)) cx = r.minX() + radius, cy = r.maxY() - radius;
    else if (right && bottom && (corners & CornerBottomRight)) cx = r.maxX() - radius, cy = r.maxY() - radius;
    else return true;
    // Example: rectangle 0..10, radius 2, point (0.2, 0.2): the centre is (2, 2), the distance
    // about 2.55, so the point is cut off.
    return std::hypot(p.x - cx, p.y - cy) <= radius;
}

// The drawing operations carried out on an RGBA buffer, one sample at each pixel's centre.
class RasterCanvas final : public Canvas {
public:
    // Starts opaque black.
    RasterCanvas(int width, int height, const AffineTransform& base)
        : width_(width), height_(height), pixels_(std::size_t(width) * height * 4, 0) {
        // Later concat operations compose onto this base, so the recorded point coordinates land
        // in pixels.
        state_.matrix = base;
        // Only the alpha bytes are set; colour bytes stay 0, giving opaque black, and blending
        // over an opaque pixel keeps it opaque.
        for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
    }

    // Moves the buffer out; the canvas has no pixels left afterwards.
    std::vector<std::uint8_t> takePixels() { return std::move(pixels_); }

    void save() override { stack_.push_back(state_); }
    void restore() override {
        // An unbalanced restore is ignored instead of popping an empty stack.
        if (stack_.empty()) return;
        state_ = std::move(stack_.back());
        stack_.pop_back();
    }
    void concat(const AffineTransform& t) override { state_.matrix = t.concat(state_.matrix); }
    void clip(const Rect& rect, double radius, unsigned corners) override {
        // The clip keeps the inverse of the matrix at the time it is set, so later concats do not
        // move it; clipped maps each device point back through it.
        state_.clips.push_back({state_.matrix.inverted(), rect, radius, corners});
    }
    void fill(const Rect& rect, double radius, Color color) override {
        // Canvas::fill has no corner mask, so a fill rounds all four corners.
        paint(rect, [&](Point local) { return insideRoundedRect(local, rect, radius, AllCorners) ? color : Color{}; });
    }
    void stroke(const Rect& rect, double radius, double width, Color color) override {
        // The stroke straddles the rectangle, half its width outside and half inside; width 2 on
        // radius 4 gives an outer radius of 5 and an inner one of 3. When the inner rectangle has
        // no area the whole outer shape is filled.
        const double h = width / 2;
        const Rect outer = rect.insetBy(-h, -h), inner = rect.insetBy(h, h);
        paint(outer, [&](Point local) {
            bool in = insideRoundedRect(local, outer, radius + h, AllCorners) &&
                      !(inner.width() > 0 && inner.height() > 0 &&
                        insideRoundedRect(local, inner, std::max(0.0, radius - h), AllCorners));
            return in ? color : Color{};
        });
    }
    void drawImage(const std::shared_ptr<const Image>& image, const Rect& dest, double alpha) override {
        // A null or empty image or a degenerate destination paints nothing.
        if (!image || dest.width() <= 0 || dest.height() <= 0 || image->pixelWidth() <= 0) return;
        const int iw = image->pixelWidth(), ih = image->pixelHeight();
        paint(dest, [&](Point local) {
            if (!dest.contains(local)) return Color{};
            // Nearest-neighbour lookup: with a destination 100 points wide and an image 50 pixels
            // wide, a point 99.9 points in gives 49.95, truncated to pixel 49; the clamp keeps
            // edge samples inside the image.
            int u = std::clamp(int((local.x - dest.x()) / dest.width() * iw), 0, iw - 1);
            int v = std::clamp(int((local.y - dest.y()) / dest.height() * ih), 0, ih - 1);
            Color c = image->pixelAt(u, v);
            // The image's own alpha is scaled by the operation's alpha.
            return c.withAlpha(c.alpha * alpha);
        });
    }

private:
    struct Clip {
        AffineTransform inverse;
        Rect rect;
        double radius;
        unsigned corners;
    };
    struct State {
        AffineTransform matrix;
        std::vector<Clip> clips;
    };

    // Runs the shader at every pixel that the shape's bounding box covers and the clips
    // let through, blending its colour over the pixel.
    template <class Shader>
    void paint(const Rect& shape, Shader shader) {
        // A singular matrix would collapse the shape to nothing, and it could not be inverted for
        // the shader.
        if (!state_.matrix.isInvertible()) return;
        const AffineTransform inverse = state_.matrix.inverted();
        Rect box = state_.matrix.apply(shape.standardized());
        // The device box is widened to whole pixels and clamped to the canvas, so off-canvas
        // shapes cost no work.
        const int x0 = std::max(0, int(std::floor(box.minX()))), x1 = std::min(width_, int(std::ceil(box.maxX())));
        const int y0 = std::max(0, int(std::floor(box.minY()))), y1 = std::min(height_, int(std::ceil(box.maxY())));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // Each pixel is sampled once, at its centre, and the shader receives that point
                // mapped back into the shape's coordinates.
                const Point device{x + 0.5, y + 0.5};
                if (!clipped(device)) blend(x, y, shader(inverse.apply(device)));
            }
        }
    }

    // The clips intersect: a pixel outside any one of them is dropped.
    bool clipped(Point device) const {
        for (const Clip& c : state_.clips)
            if (!insideRoundedRect(c.inverse.apply(device), c.rect, c.radius, c.corners)) return true;
        return false;
    }

    // Source over, straight alpha.
    void blend(int x, int y, Color c) {
        // Transparent or negative-alpha colours change nothing and are skipped.
        if (c.alpha <= 0) return;
        std::uint8_t* p = &pixels_[(std::size_t(y) * width_ + x) * 4];
        // Straight-alpha source over: out alpha is sa + da(1 - sa), and each channel is the
        // alpha-weighted mix divided by it; half-transparent white over opaque black gives alpha 1
        // and channel 0.5, stored as 128.
        const double sa = std::min(1.0, c.alpha), da = p[3] / 255.0;
        const double oa = sa + da * (1 - sa);
        const double src[3] = {c.red, c.green, c.blue};
        for (int k = 0; k < 3; ++k) {
            double v = (src[k] * sa + p[k] / 255.0 * da * (1 - sa)) / oa;
            p[k] = std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        }
        p[3] = std::uint8_t(std::lround(oa * 255));
    }

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    State state_;
    std::vector<State> stack_;
};

}  // namespace

std::shared_ptr<Image> snapshotView(View& view, double scale) {
    // The negated comparison also sends a NaN scale to the main screen's.
    if (!(scale > 0)) scale = Screen::main().scale();
    const Size size = view.frame().size;
    // Sides round up: a 10.3 by 5 point frame at scale 2 gives 21 by 10 pixels.
    const double w = std::ceil(size.width * scale), h = std::ceil(size.height * scale);
    // The negated test also rejects NaN sizes.
    if (!(w >= 1 && h >= 1) || w > kMaxSnapshotSide || h > kMaxSnapshotSide) return nullptr;

    // The renderer places the view in its superview; undo that, then move the bounds
    // origin to the image's corner and scale to pixels.
    const AffineTransform placement = ViewRenderer::placementInSuperview(view);
    if (!placement.isInvertible()) return nullptr;
    const Rect bounds = ViewRenderer::shownBounds(view);
    const AffineTransform base = placement.inverted()
                                     .concat(AffineTransform::translation(-bounds.origin.x, -bounds.origin.y))
                                     .concat(AffineTransform::scale(scale, scale));

    // A fresh renderer has no surface view, so everything in the view is drawn, and its text
    // images are made anew.
    ViewRenderer renderer(scale);
    renderer.update({&view});
    RasterCanvas canvas(int(w), int(h), base);
    renderer.replay(canvas);
    return std::make_shared<Image>(int(w), int(h), scale, canvas.takePixels());
}

}  // namespace ui
