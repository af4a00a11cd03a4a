#pragma once
// The platform's screens over the game: the view tree (SDK screens, the launch screen,
// alerts) drawn over the game's picture on its way to the screen, through the engine's
// vector path renderer. The toolkit records the tree (ui::ViewRenderer); this side carries
// the recording out with GL. A tree that shows nothing costs no GL call at all.
// The picture is drawn into a texture of the game's picture's size when it changes (only
// over what the old and the new picture cover); every present then lays the parts of that
// texture that its views cover over the target with one draw call, so a small view costs
// its own area, not the frame's.
// The overlay draws with a GL state of its own and gives the game's back whole.
// Main thread, with the GL context of the framebuffer current.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/Frame.h"
#include "platform/ui/render/ViewRenderer.h"

namespace nimbo {

class GLStateCache;
class PathRenderer;

class NimboUIOverlay : public gl::LayerOverlay {
public:
    // A part of the picture in pixels, row 0 at the top.
    struct PixelRect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const PixelRect&) const = default;
    };

    explicit NimboUIOverlay(double scale = 1);
    ~NimboUIOverlay();
    NimboUIOverlay(const NimboUIOverlay&) = delete;
    NimboUIOverlay& operator=(const NimboUIOverlay&) = delete;

    ui::ViewRenderer& renderer() { return renderer_; }

    // Records the application's windows; true when the picture changed (a frame showing it
    // is due even when the game drew nothing).
    bool update() { return renderer_.update(); }
    // Whether there is anything to draw.
    bool visible() const override { return !renderer_.empty(); }

    // Lays the recorded picture (at the target's layer size) over the target, scaled to it.
    void drawOver(const gl::PresentTarget& target) override;
    // Draws the recorded picture over what the framebuffer holds (pixelWidth × pixelHeight,
    // row 0 at the bottom, as the screen shows it). False when nothing was drawn (an empty
    // picture issues no GL call) or the renderer cannot be made.
    bool draw(unsigned framebuffer, int pixelWidth, int pixelHeight);

    // GL draw calls of the last draw (0 for an empty picture, 1 for an unchanged one).
    int lastDrawCalls() const { return lastDrawCalls_; }
    // The parts of the picture the last draw laid over the target.
    const std::vector<PixelRect>& drawnRects() const { return drawnRects_; }

    // Deletes the GL objects (textures, the renderer's program); needs the context current.
    void releaseGL();

    // The framebuffer's pixels, top row first (on-screen framebuffers are flipped), for
    // screenshots of any frame.
    static gl::Frame readPixels(unsigned framebuffer, int pixelWidth, int pixelHeight, bool onScreen = true);

    struct Textures;

private:
    ui::ViewRenderer renderer_;
    bool renderCache(int width, int height);
    bool makeComposite();
    void composite(const gl::PresentTarget& target);
    // The covered parts of the recorded picture in pixels of a width × height picture.
    void pixelRects(int width, int height, std::vector<PixelRect>& out) const;

    std::unique_ptr<GLStateCache> state_;
    unsigned compositeProgram_ = 0;
    int compositeSampler_ = -1;
    unsigned compositeBuffer_ = 0;
    std::vector<PixelRect> drawnRects_;
    // The picture's texture, its framebuffer and stencil, and the renderer drawing into it.
    std::unique_ptr<PathRenderer> cachePath_;
    unsigned cacheTexture_ = 0, cacheStencil_ = 0, cacheFramebuffer_ = 0;
    int cacheWidth_ = 0, cacheHeight_ = 0;
    unsigned long cachedVersion_ = 0;
    bool cacheValid_ = false;
    std::unique_ptr<Textures> textures_;
    int lastDrawCalls_ = 0;
};

}  // namespace nimbo
