#pragma once
// A presented frame and the places frames go: the window, or a headless keeper.
#include <cstdint>
#include <memory>
#include <vector>

namespace gl {

// RGBA8 pixels, top row first, tightly packed (width * 4 bytes a row).
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // Counts the presents of the layer that produced the frame, from 1.
    std::uint64_t index = 0;
    // The layer's own picture (as `rgba`) when something was drawn over it on its way to the
    // sink (the platform's screens over the game) and the sink asked for it
    // (FrameSink::wantsLayerPixels); empty otherwise, when `rgba` is the layer's own picture
    // or nobody asked.
    std::vector<std::uint8_t> layerRgba;

    bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y) from the top left as 0xRRGGBBAA; 0 outside the frame.
    std::uint32_t pixel(int x, int y) const;
};

class EAGLWindowSurface;

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Called on the presenting thread (the main thread) for every present of a layer
    // that shows in this sink. The frame is only valid during the call.
    virtual void presentFrame(const Frame& frame) = 0;
    // Whether the next present needs the frame's pixels. When not, the present reads
    // nothing back and the sink gets the frame's size and index with no pixels.
    virtual bool wantsPixels() const { return true; }
    // Whether a present that draws something over the layer also reads the layer's own
    // picture back (Frame::layerRgba): what the game drew, without the screens over it.
    virtual bool wantsLayerPixels() const { return false; }
    // Whether a present is owed although nothing on the screen changed: a screenshot is
    // asked for, and a still game (one that drew once and waits) is shot as it stands, its
    // last picture under the screens over it.
    virtual bool wantsFrame() const { return false; }
    // The window surface this sink shows, when it has one: presents then go into it on the
    // GPU and are swapped, and presentFrame is not called.
    virtual EAGLWindowSurface* windowSurface() { return nullptr; }
};

// The sink of the screen: where layers without a sink of their own show their frames.
// The display backend installs it at start; none until then.
void setScreenFrameSink(std::shared_ptr<FrameSink> sink);
std::shared_ptr<FrameSink> screenFrameSink();

}  // namespace gl
