// The text operations of CanvasRenderingContext2D: font settings, measuring, fitting and
// the fillText / strokeText commands queued in the path renderer.
#include <algorithm>
#include <cmath>

#include "runtime/core/script/CurrentRuntime.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/path/PathRenderer.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/files/ResourceCache.h"

namespace nimbo {

// Makes sure a GL context is attached, then leaves early when the path is unchanged. That early
// return keeps changeState from copying the state for saves taken since its last change.
void CanvasRenderingContext2D::nativeSetFontPath(const std::string& pathOrFamily) {
    ensureContext();
    if (pathOrFamily == state_.textStyle.fontPath) return;
    CanvasTextStyle& style = changeState().textStyle;
    style.fontPath = pathOrFamily;
    ResolvedResource resolved;
    ResourceCache* resources = currentResourceCache();
    // The family is the resolved file path only when a resource cache exists, resolves the string
    // to a non-empty path, and that file exists. Otherwise the string itself stands as a family
    // name.
    if (resources && resources->resolveUrl(pathOrFamily, &resolved) && !resolved.path.empty() &&
        FileUtils::shared().isFileExist(resolved.path)) {
        style.family = resolved.path;
    } else {
        style.family = pathOrFamily;
    }
}

// The name is mapped by textBaselineCode; setTextBaselineCode stores whatever code it is given.
void CanvasRenderingContext2D::nativeSetTextBaseline(const std::string& name) {
    setTextBaselineCode(textBaselineCode(name));
}

void CanvasRenderingContext2D::setTextBaselineCode(int code) { changeState().textBaseline = code; }

void CanvasRenderingContext2D::nativeSetTextAlign(const std::string& name) {
    changeState().textAlign = textAlignCode(name);
}

// The key carries the unscaled font size and no stroke width, so measured widths are in canvas
// units and ignore the transform.
std::shared_ptr<CanvasFont> CanvasRenderingContext2D::measuringFont() {
    FontKey key;
    key.family = state_.textStyle.family;
    key.size = state_.fontSize;
    key.bold = state_.bold;
    key.italic = state_.italic;
    return CanvasFonts::shared().font(std::move(key));
}

float CanvasRenderingContext2D::nativeGetTextWidth(const std::string& text) {
    // Font sizes under kMinFontSize measure 0 wide here, and fitTextLength gives -1 for them.
    if (std::fabs(state_.fontSize) < kMinFontSize) return 0;
    return CanvasFonts::shared().measure(*measuringFont(), text);
}

int CanvasRenderingContext2D::fitTextLength(const std::string& text, float maxWidth) {
    if (std::fabs(state_.fontSize) < kMinFontSize) return -1;
    return CanvasFonts::shared().fitTextLength(*measuringFont(), text, maxWidth);
}

void CanvasRenderingContext2D::queueText(const std::string& text, float x, float y, float maxWidth, bool stroke) {
    const CanvasState& s = state_;
    if (std::fabs(s.fontSize) < kMinFontSize) return;
    // As on the web, a position that is no finite number draws nothing, nor does a maximum
    // width that is not above 0 (the endless one is none).
    if (!std::isfinite(x) || !std::isfinite(y) || !(maxWidth > 0)) return;
    touch();
    // touch() comes first; if there is still no path renderer after it, nothing is queued.
    if (!pathRenderer_) return;
    auto* command = new CanvasTextCommand();
    const float* t = s.transform;
    // The glyph scale is the largest of the transform's a, d and 1. For example, scale(2, 3) gives
    // 3, so a 10 size font is rasterized at 30. A shrinking or negative scale never brings it
    // under 1.
    command->textScale = std::max({t[0], t[3], 1.0f});
    FontKey key;
    key.family = s.textStyle.family;
    key.bold = s.bold;
    key.italic = s.italic;
    key.size = s.fontSize * command->textScale;
    // Only a stroke takes the line width; a fill draws the glyphs as they are.
    key.strokeWidth = stroke ? s.lineWidth * command->textScale : 0;
    command->font = CanvasFonts::shared().font(std::move(key));
    const std::uint32_t colour = stroke ? s.strokeColour : s.fillColour;
    // The 0xRRGGBBAA colour is split: 0xFF000080 gives colour 0xFF0000 and alpha 128 / 255, about
    // 0.502.
    command->colour = colour >> 8;
    command->alpha = static_cast<float>(colour & 0xFF) / 255.0f;
    command->stroke = stroke;
    command->x = x;
    command->y = y;
    command->text = text;
    command->maxWidth = maxWidth;
    // The canvas size and a copy of the transform go with the command, so later state changes do
    // not alter it.
    command->viewWidth = static_cast<float>(width_);
    command->viewHeight = static_cast<float>(height_);
    std::copy(t, t + 6, command->transform);
    command->textAlign = s.textAlign;
    command->textBaseline = s.textBaseline;
    pathRenderer_->text(command);
}

void CanvasRenderingContext2D::fillText(const std::string& text, float x, float y, float maxWidth) {
    queueText(text, x, y, maxWidth, false);
}

void CanvasRenderingContext2D::strokeText(const std::string& text, float x, float y, float maxWidth) {
    queueText(text, x, y, maxWidth, true);
}

}  // namespace nimbo
