#pragma once
// The drawing surface of a GL view: its size in points, its scale, its drawable
// properties and where its presented frames go. A context gives a colour renderbuffer
// storage from it (EAGLContext::renderbufferStorageFromDrawable) and presents that
// renderbuffer into it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gl/Frame.h"

namespace gl {

// Colour formats of the drawable.
inline constexpr const char* kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
inline constexpr const char* kEAGLColorFormatRGB565 = "EAGLColorFormatRGB565";

struct EAGLDrawableProperties {
    // Whether the contents survive a present (the drawable keeps nothing when false).
    bool retainedBacking = false;
    std::string colorFormat = kEAGLColorFormatRGBA8;
};

// Where a present draws the picture that goes to the screen: a framebuffer of the
// presenting context, bound, `width` × `height` pixels with row 0 at the bottom. It holds
// the layer's own picture (`layerWidth` × `layerHeight` pixels, scaled to the target).
struct PresentTarget {
    unsigned framebuffer = 0;
    int width = 0;
    int height = 0;
    int layerWidth = 0;
    int layerHeight = 0;
};

// What shows over a layer on the screen (the platform's screens over the game's view). The
// presenting context draws it into the picture it sends to the screen, never into the
// layer's own renderbuffer, so the layer's picture stays as it was drawn.
class LayerOverlay {
public:
    virtual ~LayerOverlay() = default;
    // Whether there is anything to draw.
    virtual bool visible() const = 0;
    // Draws over the target with the presenting context current; gives back every GL
    // binding and state it changed.
    virtual void drawOver(const PresentTarget& target) = 0;
};

class CAEAGLLayer : public std::enable_shared_from_this<CAEAGLLayer> {
public:
    static std::shared_ptr<CAEAGLLayer> create();

    // Size in points, and the pixels per point; the drawable is width × scale by
    // height × scale pixels, each truncated.
    void setBounds(double width, double height);
    double width() const { return width_; }
    double height() const { return height_; }
    void setContentsScale(double scale);
    double contentsScale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;

    // An opaque layer shows every pixel with full alpha.
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool isOpaque() const { return opaque_; }

    void setDrawableProperties(EAGLDrawableProperties properties) { properties_ = std::move(properties); }
    const EAGLDrawableProperties& drawableProperties() const { return properties_; }

    // Where presents go; without a sink of its own the layer shows on the screen's sink.
    void setFrameSink(std::shared_ptr<FrameSink> sink) { sink_ = std::move(sink); }
    std::shared_ptr<FrameSink> frameSink() const;

    // What shows over the layer's pictures on the screen (none by default).
    void setOverlay(std::shared_ptr<LayerOverlay> overlay) { overlay_ = std::move(overlay); }
    const std::shared_ptr<LayerOverlay>& overlay() const { return overlay_; }

    // Presents made into this layer so far.
    std::uint64_t presentCount() const { return presents_; }

    // Called by the presenting context with the renderbuffer's pixels (or, for a sink that
    // wants none, with its size only).
    void showFrame(Frame& frame);
    // Called by the presenting context for a present that went straight to a window surface.
    void countPresent() { ++presents_; }

private:
    CAEAGLLayer() = default;
    double width_ = 0;
    double height_ = 0;
    double scale_ = 1;
    bool opaque_ = false;
    EAGLDrawableProperties properties_;
    std::shared_ptr<FrameSink> sink_;
    std::shared_ptr<LayerOverlay> overlay_;
    std::uint64_t presents_ = 0;
};

}  // namespace gl
