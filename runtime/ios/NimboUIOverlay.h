#pragma once
// The platform's screens over the game: the view tree (SDK screens, the launch screen,
// alerts) drawn after the game's frame into the same framebuffer, through the engine's
// vector path renderer. The toolkit records the tree (ui::ViewRenderer); this side carries
// the recording out with GL. A tree that shows nothing costs no GL call at all.
// The picture is drawn into a texture of the framebuffer's size when it changes; every frame
// then lays that texture over the game's frame with one draw call.
// Main thread, with the GL context of the framebuffer current.
#include <cstdint>
#include <memory>

#include "platform/gl/Frame.h"
#include "platform/ui/ViewRenderer.h"

namespace nimbo {

class PathRenderer;

class NimboUIOverlay {
public:
    explicit NimboUIOverlay(double scale = 1);
    ~NimboUIOverlay();
    NimboUIOverlay(const NimboUIOverlay&) = delete;
    NimboUIOverlay& operator=(const NimboUIOverlay&) = delete;

    ui::ViewRenderer& renderer() { return renderer_; }

    // Records the application's windows; true when the picture changed (a frame showing it
    // is due even when the game drew nothing).
    bool update() { return renderer_.update(); }
    // Whether there is anything to draw.
    bool visible() const { return !renderer_.empty(); }

    // Draws the recorded picture over what the framebuffer holds (pixelWidth × pixelHeight;
    // on-screen: row 0 at the bottom, as the window shows it). The framebuffer's bindings,
    // viewport, program and texture are given back afterwards. False when nothing was drawn
    // (an empty picture issues no GL call) or the renderer cannot be made.
    bool draw(unsigned framebuffer, int pixelWidth, int pixelHeight, bool onScreen = true);

    // GL draw calls of the last draw (0 for an empty picture, 1 for an unchanged one).
    int lastDrawCalls() const { return lastDrawCalls_; }

    // Deletes the GL objects (textures, the renderer's program); needs the context current.
    void releaseGL();

    // The framebuffer's pixels, top row first (on-screen framebuffers are flipped), for
    // screenshots of any frame.
    static gl::Frame readPixels(unsigned framebuffer, int pixelWidth, int pixelHeight, bool onScreen = true);

    struct Textures;

private:
    ui::ViewRenderer renderer_;
    bool renderCache(int width, int height);

    std::unique_ptr<PathRenderer> path_;
    unsigned pathFramebuffer_ = 0;
    bool pathOnScreen_ = true;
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
