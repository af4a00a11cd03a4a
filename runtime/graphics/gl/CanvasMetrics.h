#pragma once
// The canvas metrics the GL code reads: how canvas pixels map to drawable pixels (scale
// and offset of the on-screen canvas), the canvas size and the drawable size. They are
// the derived values of the runtime's canvas layout; the host sets them whenever the
// layout changes (and tests set them directly). Main thread only.
namespace nimbo {

struct CanvasMetrics {
    float scaleX = 1;   // drawable pixels per canvas pixel
    float scaleY = 1;
    float offsetX = 0;  // the canvas's top-left corner in drawable pixels
    float offsetY = 0;
    int canvasWidth = 1;
    int canvasHeight = 1;
    int drawableWidth = 0;  // the view in pixels
    int drawableHeight = 0;
};

const CanvasMetrics& canvasMetrics();
void setCanvasMetrics(const CanvasMetrics& metrics);

}  // namespace nimbo
