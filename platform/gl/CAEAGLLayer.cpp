#include "platform/gl/CAEAGLLayer.h"

#include <cmath>

namespace gl {

std::shared_ptr<CAEAGLLayer> CAEAGLLayer::create() {
    return std::shared_ptr<CAEAGLLayer>(new CAEAGLLayer());
}

void CAEAGLLayer::setBounds(double width, double height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
}

void CAEAGLLayer::setContentsScale(double scale) {
    if (scale > 0) scale_ = scale;
}

int CAEAGLLayer::pixelWidth() const { return static_cast<int>(std::trunc(width_ * scale_)); }
int CAEAGLLayer::pixelHeight() const { return static_cast<int>(std::trunc(height_ * scale_)); }

std::shared_ptr<FrameSink> CAEAGLLayer::frameSink() const {
    return sink_ ? sink_ : screenFrameSink();
}

void CAEAGLLayer::showFrame(Frame& frame) {
    frame.index = ++presents_;
    if (opaque_) {
        for (std::size_t i = 3; i < frame.rgba.size(); i += 4) frame.rgba[i] = 255;
        for (std::size_t i = 3; i < frame.layerRgba.size(); i += 4) frame.layerRgba[i] = 255;
    }
    if (auto sink = frameSink()) sink->presentFrame(frame);
}

}  // namespace gl
