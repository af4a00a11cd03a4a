#include "runtime/core/page/CanvasLayout.h"

#include <climits>
#include <cmath>

#include "runtime/core/tasks/AsyncTaskManager.h"

namespace nimbo {

namespace {

struct Metrics {
    int viewWidth = 0, viewHeight = 0;
    int drawableWidth = 0, drawableHeight = 0;
    int canvasWidth = 1, canvasHeight = 1;
    int styleLeft = 0, styleTop = 0;
    int styleWidth = 0, styleHeight = 0;  // 0: not set
    float transformA = 1, transformB = 0, transformC = 0, transformD = 1, transformTx = 0, transformTy = 0;
    float devicePixelRatio = 1;
    float canvasScaleX = 1, canvasScaleY = 1;
    float scaleX = 1, scaleY = 1;
    float offsetX = 0, offsetY = 0;
    bool hasStyleTransform = false;
    bool mirroredX = false, mirroredY = false;
    ViewFrameAdjuster* runtime = nullptr;
};

Metrics m;

// |v|, with INT_MIN (whose negation does not exist) as INT_MAX.
int absClamped(int v) { return v == INT_MIN ? INT_MAX : (v < 0 ? -v : v); }

// Drawable pixels per canvas pixel along one axis. A view of size 0 (before the player has
// set it) gives the identity rather than a division by zero.
float axisScale(int drawable, int canvas, int style, int view) {
    if (view == 0) return 1.0f;
    return static_cast<float>(drawable) / static_cast<float>(canvas) * static_cast<float>(style) /
           static_cast<float>(view);
}

float axisOffset(float translate, int style, int view, int drawable) {
    if (view == 0) return 0.0f;
    return (translate + static_cast<float>(style)) / static_cast<float>(view) * static_cast<float>(drawable);
}

void recompute() {
    if (m.canvasWidth != 0 && m.canvasHeight != 0) {
        m.scaleX = axisScale(m.drawableWidth, m.canvasWidth, m.styleWidth, m.viewWidth);
        m.scaleY = axisScale(m.drawableHeight, m.canvasHeight, m.styleHeight, m.viewHeight);
    } else {
        m.scaleX = 1.0f;
        m.scaleY = 1.0f;
    }
    m.offsetX = axisOffset(m.transformTx, m.styleLeft, m.viewWidth, m.drawableWidth);
    m.offsetY = axisOffset(m.transformTy, m.styleTop, m.viewHeight, m.drawableHeight);
}

}  // namespace

int CanvasLayout::toInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

namespace {

// GL counts rows from the bottom, on the canvas and on the drawable alike, while the offset
// is the canvas's top-left corner: the canvas's bottom row lies this far above the
// drawable's bottom. Before the player has sized the view the mapping is the identity, as
// the scale and offset are.
float canvasBottom() {
    return m.viewHeight == 0
               ? 0.0f
               : static_cast<float>(m.drawableHeight) - m.offsetY - m.scaleY * static_cast<float>(m.canvasHeight);
}

}  // namespace

CanvasLayout::DrawableRect CanvasLayout::mapToDrawable(int x, int y, int width, int height) {
    const float bottom = canvasBottom();
    return {toInt(m.scaleX * static_cast<float>(x) + m.offsetX),
            toInt(m.scaleY * static_cast<float>(y) + bottom), toInt(m.scaleX * static_cast<float>(width)),
            toInt(m.scaleY * static_cast<float>(height))};
}

bool CanvasLayout::mapsOneToOne() {
    return !m.mirroredX && !m.mirroredY && m.scaleX == 1.0f && m.scaleY == 1.0f && m.offsetX == 0.0f &&
           canvasBottom() == 0.0f;
}

void CanvasLayout::reset(ViewFrameAdjuster* runtime) {
    m = Metrics();
    m.runtime = runtime;
}

void CanvasLayout::setViewSize(int width, int height) {
    m.viewWidth = width;
    m.drawableWidth = toInt(m.devicePixelRatio * static_cast<float>(width));
    recompute();
    m.viewHeight = height;
    m.drawableHeight = toInt(m.devicePixelRatio * static_cast<float>(height));
    recompute();
}

void CanvasLayout::setDevicePixelRatio(float ratio) { m.devicePixelRatio = ratio; }

void CanvasLayout::setDrawableSize(int width, int height) {
    m.drawableWidth = width;
    m.drawableHeight = height;
}

void CanvasLayout::setCanvasWidth(int width) {
    m.canvasWidth = width;
    if (m.hasStyleTransform) {
        m.styleWidth =
            absClamped(toInt(m.transformA * static_cast<float>(width) + m.transformB * static_cast<float>(m.canvasHeight)));
    } else if (m.styleWidth == 0) {
        m.styleWidth = width;
    }
    recompute();
}

void CanvasLayout::setCanvasHeight(int height) {
    m.canvasHeight = height;
    if (m.hasStyleTransform) {
        m.styleHeight =
            absClamped(toInt(m.transformC * static_cast<float>(m.canvasWidth) + m.transformD * static_cast<float>(height)));
    } else if (m.styleHeight == 0) {
        m.styleHeight = height;
    }
    recompute();
}

void CanvasLayout::setStyleLeft(int left) {
    m.styleLeft = left;
    recompute();
}

void CanvasLayout::setStyleTop(int top) {
    m.styleTop = top;
    recompute();
}

void CanvasLayout::setStyleWidth(int width) {
    m.styleWidth = absClamped(width);
    recompute();
}

void CanvasLayout::setStyleHeight(int height) {
    m.styleHeight = absClamped(height);
    recompute();
}

void CanvasLayout::setStyleTransform(float a, float b, float c, float d, float tx, float ty) {
    if (b != 0.0f || c != 0.0f) {
        // The view itself turns to fit the screen; the metrics stay as they are.
        AsyncTaskManager::runOnMainThread([] {
            if (m.runtime) m.runtime->adjustViewFrame();
        });
        return;
    }
    if (a == 1.0f && d == 1.0f && tx == 0.0f && ty == 0.0f) {
        // The transform removed: the canvas shows at its style box again, which the page
        // sets anew, rather than at the box the last scale made.
        m.transformA = m.transformD = 1;
        m.transformB = m.transformC = m.transformTx = m.transformTy = 0;
        m.mirroredX = m.mirroredY = false;
        m.hasStyleTransform = false;
        recompute();
        return;
    }
    m.transformA = a;
    m.transformB = b;
    m.transformC = c;
    m.transformD = d;
    m.transformTx = tx;
    m.transformTy = ty;
    const float width = static_cast<float>(m.canvasWidth);
    const float height = static_cast<float>(m.canvasHeight);
    // A negative scale mirrors the canvas within its box, whose size stays positive: the
    // viewport and scissor of a negative size are no GL call the game made wrong.
    m.styleWidth = absClamped(toInt(width * a + height * b));
    m.styleHeight = absClamped(toInt(width * c + height * d));
    m.mirroredX = a < 0.0f;
    m.mirroredY = d < 0.0f;
    m.hasStyleTransform = true;
    recompute();
}

void CanvasLayout::setCanvasScaleFactor(float, float scaleX, float scaleY) {
    m.canvasScaleX = scaleX;
    m.canvasScaleY = scaleY;
}

int CanvasLayout::viewWidth() { return m.viewWidth; }
int CanvasLayout::viewHeight() { return m.viewHeight; }
int CanvasLayout::drawableWidth() { return m.drawableWidth; }
int CanvasLayout::drawableHeight() { return m.drawableHeight; }
int CanvasLayout::canvasWidth() { return m.canvasWidth; }
int CanvasLayout::canvasHeight() { return m.canvasHeight; }
float CanvasLayout::styleLeft() { return static_cast<float>(m.styleLeft); }
float CanvasLayout::styleTop() { return static_cast<float>(m.styleTop); }
float CanvasLayout::styleWidth() { return static_cast<float>(m.styleWidth); }
float CanvasLayout::styleHeight() { return static_cast<float>(m.styleHeight); }
float CanvasLayout::transformA() { return m.transformA; }
float CanvasLayout::transformB() { return m.transformB; }
float CanvasLayout::transformC() { return m.transformC; }
float CanvasLayout::transformD() { return m.transformD; }
float CanvasLayout::transformTx() { return m.transformTx; }
float CanvasLayout::transformTy() { return m.transformTy; }
float CanvasLayout::devicePixelRatio() { return m.devicePixelRatio; }
float CanvasLayout::canvasScaleX() { return m.canvasScaleX; }
float CanvasLayout::canvasScaleY() { return m.canvasScaleY; }
float CanvasLayout::scaleX() { return m.scaleX; }
float CanvasLayout::scaleY() { return m.scaleY; }
float CanvasLayout::offsetX() { return m.offsetX; }
float CanvasLayout::offsetY() { return m.offsetY; }
bool CanvasLayout::hasStyleTransform() { return m.hasStyleTransform; }
bool CanvasLayout::mirroredX() { return m.mirroredX; }
bool CanvasLayout::mirroredY() { return m.mirroredY; }
ViewFrameAdjuster* CanvasLayout::runtime() { return m.runtime; }

}  // namespace nimbo
