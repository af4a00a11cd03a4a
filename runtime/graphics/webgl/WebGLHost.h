#pragma once
// What the WebGL objects take from the runtime around them: the runtime's on-screen GL
// context, its mode and its image cache, read from the current runtime object. Tests (and
// tools without a runtime) put their own in place; a value put in place wins over the
// runtime's. Main thread only.
namespace nimbo {

class GLContext;
class ImageCache;

struct WebGLHost {
    // The runtime's on-screen (main) GL context, or none.
    static GLContext* mainContext();
    // The runtime mode: 0 a web game, 1 a mini-game without a page, 2 a mini-game page.
    static int runtimeMode();
    // The runtime's image cache, or none.
    static ImageCache* imageCache();

    // Put in place; null (or -1 for the mode) goes back to the runtime's.
    static void setMainContext(GLContext* context);
    static void setRuntimeMode(int mode);
    static void setImageCache(ImageCache* cache);
};

}  // namespace nimbo
