#pragma once
// Pictures of views: a view (a window included) and everything in it drawn into an image,
// the way the screen shows it, with the view's bounds at the image's top left. Drawn on the
// processor by PixelCanvas, which carries out the renderer's drawing operations.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/render/ViewRenderer.h"

namespace ui {

class View;

// The view drawn at the scale (pixels per point; 0 or less: the main screen's), its
// bounds at the picture's top left, wherever it sits and however it is transformed in its
// superview. Opaque: what the view leaves uncovered is black, as an opaque bitmap context
// gives. Null for an empty view or a picture larger than kMaxSnapshotSide pixels on a side.
std::shared_ptr<Image> snapshotView(View& view, double scale = 0, bool opaque = false);

inline constexpr int kMaxSnapshotSide = 8192;

// A Canvas that draws into RGBA pixels: shapes with anti-aliased edges, images sampled
// through the current transform, rounded clips.
class PixelCanvas : public Canvas {
public:
    // Coordinates are scaled by `scale` into a picture of width × height pixels.
    PixelCanvas(int width, int height, double scale);

    void save() override;
    void restore() override;
    void concat(const AffineTransform& transform) override;
    void clip(const Rect& rect, double radius, unsigned corners) override;
    void fill(const Rect& rect, double radius, Color color) override;
    void stroke(const Rect& rect, double radius, double width, Color color) override;
    void drawImage(const std::shared_ptr<const Image>& image, const Rect& dest, double alpha) override;

    // Fills every pixel with the colour (no clip).
    void clear(Color color);
    std::shared_ptr<Image> toImage(double scale) const;

private:
    struct State {
        AffineTransform matrix;               // points of the current space to pixels
        std::shared_ptr<std::vector<float>> clip;  // coverage per pixel; null: none
    };
    // Coverage (0..1) of the rounded rectangle at each pixel of the box it covers, calling
    // `paint` for each pixel with coverage.
    template <class Paint>
    void cover(const Rect& rect, double radius, unsigned corners, Paint paint) const;
    void blend(int x, int y, const float rgba[4], float coverage);

    int width_, height_;
    std::vector<float> pixels_;  // premultiplied RGBA
    State state_;
    std::vector<State> stack_;
};

}  // namespace ui
