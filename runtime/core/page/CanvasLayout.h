#pragma once
// CanvasLayout: the one process-wide record of the on-screen canvas's metrics. The game
// sets the canvas size, its CSS-like style box and a style transform; the player sets the
// GL view's size in points and in drawable pixels. From them the record derives the scale
// and offset that map canvas pixels to drawable pixels (the viewport and scissor of the
// on-screen canvas). Main thread only.
namespace nimbo {

// What the layout asks of the runtime: refit the view to the screen, for a style transform
// that rotates or skews the canvas.
class ViewFrameAdjuster {
public:
    virtual ~ViewFrameAdjuster() = default;
    virtual void adjustViewFrame() = 0;
};

class CanvasLayout {
public:
    // A rectangle in drawable pixels.
    struct DrawableRect {
        int x, y, width, height;
    };
    // A canvas rectangle in GL's terms (rows counted from the canvas's bottom) in drawable
    // pixels, rows counted from the drawable's bottom: x' = scaleX · x + offsetX,
    // y' = scaleY · y + (drawableHeight − offsetY − scaleY · canvasHeight), w' = scaleX · w,
    // h' = scaleY · h, in single precision, each truncated toward zero.
    static DrawableRect mapToDrawable(int x, int y, int width, int height);
    // Whether the mapping puts every canvas pixel on the drawable pixel of the same
    // coordinates: scale 1 on both axes, no mirror, and the canvas's bottom-left corner on the
    // drawable's (so before the player has sized the view).
    static bool mapsOneToOne();
    // A float truncated toward zero into the int range: values beyond it give its ends,
    // NaN gives 0 (a plain conversion would be undefined for them).
    static int toInt(float v);

    // Every field to its default; the runtime receives later refit requests.
    static void reset(ViewFrameAdjuster* runtime);

    // The view size in points; the drawable size follows from the pixel ratio.
    static void setViewSize(int width, int height);
    // The view's content scale factor; stored only.
    static void setDevicePixelRatio(float ratio);
    // The drawable size in pixels, stored without recomputing (the next setter does).
    static void setDrawableSize(int width, int height);

    // The canvas size in canvas pixels; an unset style size (or a style transform) follows it.
    static void setCanvasWidth(int width);
    static void setCanvasHeight(int height);
    static void setStyleLeft(int left);
    static void setStyleTop(int top);
    // Negative sizes are stored as their absolute value.
    static void setStyleWidth(int width);
    static void setStyleHeight(int height);
    // A pure scale with translation (b and c 0) sets the style size from the canvas size,
    // the magnitude of each product: a negative scale mirrors the canvas along its axis
    // within that box (as the web's default transform origin, the box's centre, keeps a
    // mirrored box in place); a rotation or skew changes nothing here and asks the runtime,
    // on the main-thread queue, to refit its view. The identity is no transform: the style
    // size stays as it is and the canvas size no longer drives it.
    static void setStyleTransform(float a, float b, float c, float d, float tx, float ty);
    // The native renderer's scale factors; the first is not used.
    static void setCanvasScaleFactor(float unused, float scaleX, float scaleY);

    static int viewWidth();
    static int viewHeight();
    static int drawableWidth();
    static int drawableHeight();
    static int canvasWidth();
    static int canvasHeight();
    static float styleLeft();
    static float styleTop();
    static float styleWidth();
    static float styleHeight();
    static float transformA();
    static float transformB();
    static float transformC();
    static float transformD();
    static float transformTx();
    static float transformTy();
    static float devicePixelRatio();
    static float canvasScaleX();
    static float canvasScaleY();
    // Drawable pixels per canvas pixel.
    static float scaleX();
    static float scaleY();
    // The canvas's top-left corner in drawable pixels.
    static float offsetX();
    static float offsetY();
    static bool hasStyleTransform();
    // Whether the style transform mirrors the canvas left to right, or top to bottom: the
    // screen shows its picture turned so within its box (the picture itself is not).
    static bool mirroredX();
    static bool mirroredY();
    static ViewFrameAdjuster* runtime();
};

}  // namespace nimbo
