// The text operations of CanvasRenderingContext2D: font settings, measuring, fitting and
// the fillText / strokeText commands queued in the path renderer.
#include <algorithm>
#include <cmath>

#include "runtime/core/NativeContext.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/path/PathRenderer.h"
#include "runtime/services/FileUtils.h"
#include "runtime/services/ResourceCache.h"

namespace nimbo {

void CanvasRenderingContext2D::nativeSetFontPath(const std::string& pathOrFamily) {
    ensureContext();
    if (pathOrFamily == textStyle_.fontPath) return;
    textStyle_.fontPath = pathOrFamily;
    ResolvedResource resolved;
    NativeContext* runtime = NativeContext::current();
    ResourceCache* resources = runtime ? runtime->resourceCache() : nullptr;
    if (resources && resources->resolveUrl(pathOrFamily, &resolved) && !resolved.path.empty() &&
        FileUtils::shared().isFileExist(resolved.path)) {
        textStyle_.family = resolved.path;
    } else {
        textStyle_.family = pathOrFamily;
    }
}

void CanvasRenderingContext2D::nativeSetTextBaseline(const std::string& name) { textBaseline_ = textBaselineCode(name); }

void CanvasRenderingContext2D::nativeSetTextAlign(const std::string& name) { textAlign_ = textAlignCode(name); }

std::shared_ptr<CanvasFont> CanvasRenderingContext2D::measuringFont() {
    FontKey key;
    key.family = textStyle_.family;
    key.size = fontSize_;
    key.bold = bold_;
    key.italic = italic_;
    return CanvasFonts::shared().font(std::move(key));
}

float CanvasRenderingContext2D::nativeGetTextWidth(const std::string& text) {
    if (std::fabs(fontSize_) < kMinFontSize) return 0;
    return CanvasFonts::shared().measure(*measuringFont(), text);
}

int CanvasRenderingContext2D::fitTextLength(const std::string& text, float maxWidth) {
    if (std::fabs(fontSize_) < kMinFontSize) return -1;
    return CanvasFonts::shared().fitTextLength(*measuringFont(), text, maxWidth);
}

void CanvasRenderingContext2D::queueText(const std::string& text, float x, float y, bool stroke) {
    if (std::fabs(fontSize_) < kMinFontSize) return;
    touch();
    if (!pathRenderer_) return;
    auto* command = new CanvasTextCommand();
    command->textScale = std::max({transform_[0], transform_[3], 1.0f});
    FontKey key;
    key.family = textStyle_.family;
    key.bold = bold_;
    key.italic = italic_;
    key.size = fontSize_ * command->textScale;
    key.strokeWidth = pathRenderer_->strokeWidth() * command->textScale;
    command->font = CanvasFonts::shared().font(std::move(key));
    command->colour = (stroke ? strokeColour_ : fillColour_) >> 8;
    command->stroke = stroke;
    command->x = x;
    command->y = y;
    command->text = text;
    std::copy(transform_, transform_ + 6, command->transform);
    command->textAlign = textAlign_;
    command->textBaseline = textBaseline_;
    pathRenderer_->text(command);
}

void CanvasRenderingContext2D::fillText(const std::string& text, float x, float y) { queueText(text, x, y, false); }

void CanvasRenderingContext2D::strokeText(const std::string& text, float x, float y) { queueText(text, x, y, true); }

}  // namespace nimbo
