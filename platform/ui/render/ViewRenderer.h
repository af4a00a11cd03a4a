#pragma once
// Drawing the view tree to pixels. The renderer walks the visible windows back to front and
// records what each view shows (background, border, shadow, image, text, caret) as a short
// list of drawing operations in points; a Canvas carries them out. The toolkit knows no GL:
// the Canvas on the engine's vector path renderer lives with the engine, which draws the
// list over the game's frame. Text is rasterised here through the platform's text layout
// into images (cached while unchanged), so every Canvas draws the same glyphs.
//
// Alpha is multiplied down the tree (a view's alpha fades its own drawing and its
// subviews'), not composited as a group.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class Image;
class View;

struct DrawOp {
    enum class Kind { Save, Restore, Concat, Clip, Fill, Stroke, Image };
    Kind kind = Kind::Save;
    AffineTransform transform;  // Concat: from the new coordinates into the current ones
    Rect rect;                  // Clip, Fill, Stroke: the shape; Image: the destination
    double radius = 0;          // corner radius of Clip, Fill and Stroke
    unsigned corners = 15;      // the rounded corners (RectCorner bits)
    double width = 0;           // Stroke
    Color color;                // Fill, Stroke (alpha already multiplied down the tree)
    std::shared_ptr<const Image> image;
    double alpha = 1;           // Image
    bool operator==(const DrawOp&) const = default;
};

// Where the operations go. Coordinates are points; transforms and clips nest with
// save/restore. Images are straight (not premultiplied) RGBA.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void concat(const AffineTransform& transform) = 0;
    // Clips to the rectangle with the chosen corners (RectCorner bits) rounded.
    virtual void clip(const Rect& rect, double radius, unsigned corners) = 0;
    virtual void fill(const Rect& rect, double radius, Color color) = 0;
    virtual void stroke(const Rect& rect, double radius, double width, Color color) = 0;
    virtual void drawImage(const std::shared_ptr<const Image>& image, const Rect& dest, double alpha) = 0;
};

// The parts of the operations' coordinate space (points) that they paint: the bounds
// of each painted shape or image, within its clips, merged where they overlap, at most
// `limit` of them (more are merged into the fewest that add the least area). A picture
// costs only these rectangles to draw and to lay over the game.
std::vector<Rect> coveredRects(const std::vector<DrawOp>& ops, std::size_t limit = 16);

class ViewRenderer {
public:
    // `scale`: pixels per point of the target, the resolution text is rasterised at.
    explicit ViewRenderer(double scale = 1);
    ~ViewRenderer();

    double scale() const { return scale_; }
    void setScale(double scale);

    // The view the game draws into: it, its subviews and everything painted before it (its
    // ancestors' own backgrounds, the siblings below it) belong to the game's picture and
    // are not drawn, and the picture is recorded in the view's coordinates (its bounds'
    // top left at 0, 0), since it goes over the game's picture. Without one (or when it is
    // not in the tree) everything is drawn, in the roots' coordinates.
    void setSurfaceView(std::weak_ptr<View> view) { surface_ = std::move(view); }

    // Records the application's visible windows (or the given roots, back to front).
    // Returns true when the recorded picture differs from the previous recording.
    bool update();
    bool update(const std::vector<View*>& roots);

    const std::vector<DrawOp>& ops() const { return ops_; }
    // Goes up each time an update changes the picture.
    unsigned long version() const { return version_; }
    // Nothing to draw: no visible view in front of the surface shows anything.
    bool empty() const { return ops_.empty(); }
    // What the recorded picture covers (coveredRects of its operations), in its points.
    const std::vector<Rect>& covered() const { return covered_; }
    void replay(Canvas& canvas) const;

    // Text images made since the start (tests: caching keeps this flat).
    std::size_t textImagesMade() const { return textImagesMade_; }

    // The view's bounds and the transform from them into its superview as drawn now
    // (running animations applied).
    static Rect shownBounds(const View& view);
    static AffineTransform placementInSuperview(const View& view);
    // Where, in its shown bounds, the view draws a picture of the size by its content mode.
    static Rect pictureRect(const View& view, Size picture);

    struct TextKey;
    struct TextCache;
    struct ImageCache;

private:
    // Opens the operations with the move from the roots' coordinates into the surface's;
    // false (nothing added) when there is none to make.
    bool toSurface(const View& surface, const std::vector<View*>& roots);
    void record(View& view, double alpha);
    void recordContent(View& view, double alpha);
    std::shared_ptr<const Image> shownImage(const std::shared_ptr<Image>& image, Size size, Color tint);
    void recordText(const std::string& key, const std::function<std::shared_ptr<Image>()>& make, const Rect& dest,
                    double alpha);

    double scale_;
    std::weak_ptr<View> surface_;
    bool drawing_ = true;  // false until the walk has passed the surface view
    std::vector<DrawOp> ops_;
    std::vector<DrawOp> previous_;
    std::vector<Rect> covered_;
    std::unique_ptr<TextCache> texts_;
    std::unique_ptr<ImageCache> images_;
    std::size_t textImagesMade_ = 0;
    unsigned long version_ = 0;
};

}  // namespace ui
