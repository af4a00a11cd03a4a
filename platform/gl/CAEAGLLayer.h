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

    // Presents made into this layer so far.
    std::uint64_t presentCount() const { return presents_; }

    // Called by the presenting context with the renderbuffer's pixels.
    void showFrame(Frame& frame);

private:
    CAEAGLLayer() = default;
    double width_ = 0;
    double height_ = 0;
    double scale_ = 1;
    bool opaque_ = false;
    EAGLDrawableProperties properties_;
    std::shared_ptr<FrameSink> sink_;
    std::uint64_t presents_ = 0;
};

}  // namespace gl
