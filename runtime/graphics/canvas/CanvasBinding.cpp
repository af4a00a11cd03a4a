// The script face of the 2D canvas: `CanvasRenderingContext2D.create` and the two other
// constructor functions, and the instance functions, each converting its arguments and
// calling one operation of the native context. Scripts cannot construct the class with new.
// The standard canvas members (fillStyle, font, getImageData, ...) are a script facade over
// these functions, installed by the built-in scripts.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/TypedArrayView.h"
#include "runtime/graphics/canvas/CanvasBinding.h"
#include "runtime/graphics/canvas/CanvasFonts.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"

namespace nimbo {

namespace {

using Canvas = CanvasRenderingContext2D;
using Call = ScriptCall;

// An integer argument as the web reads one: truncated toward zero, modulo 2^32 (4294967295
// and -1 alike), NaN and the infinities as 0.
std::int32_t intArg(const Call& c, size_t i) { return c.toInt(i); }
std::uint32_t colourArg(const Call& c, size_t i) { return static_cast<std::uint32_t>(intArg(c, i)); }

// The web's canvas ignores a drawing, path or transform call with an argument that is not a
// finite number; read as 0, a NaN would fill from the origin or wipe out the transform.
bool finiteArgs(const Call& c, size_t count) {
    if (!c.numbers(count)) return false;
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(c.toNumber(i))) return false;
    return true;
}

// Whether a pixel buffer of `length` bytes holds width × height RGBA pixels.
bool holdsPixels(size_t length, std::int32_t width, std::int32_t height, const char* function) {
    if (width <= 0 || height <= 0) return false;
    unsigned long long needed = 4ull * static_cast<unsigned>(width) * static_cast<unsigned>(height);
    if (length >= needed) return true;
    Log::print(Log::Error, "%s: the pixel buffer holds %zu bytes, %d x %d pixels need %llu", function, length, width,
               height, needed);
    return false;
}

// --- constructor functions ---

JSValueRef create(Call& c) {
    Canvas* canvas = Canvas::create(c.toBool(0));
    JSValueRef result = c.object(canvas);
    canvas->releaseRef();  // the JS object took over
    return result;
}

JSValueRef gameLoadFont(Call& c) { return c.string(CanvasFonts::shared().gameLoadFont(c.toString(0))); }

JSValueRef getTextHeight(Call& c) {
    c.toString(0);
    c.toString(1);
    return c.number(c.toFloat(2));
}

// --- instance functions ---

#define NIMBO_CALL(name, body)                 \
    JSValueRef name(Canvas& canvas, Call& c) { \
        body;                                  \
        return c.undefined();                  \
    }
// A call of `count` numbers, ignored when one is not finite.
#define NIMBO_NUMBERS_CALL(name, count, body) NIMBO_CALL(name, if (finiteArgs(c, count)) body)
// A call with `count` numbers from argument `first` on: an exception thrown by their
// conversion goes to the page, and the call does nothing then.
#define NIMBO_CONVERTED_CALL(name, first, count, body) NIMBO_CALL(name, if (c.numbers(count, first)) body)

NIMBO_NUMBERS_CALL(scale, 2, canvas.scale(c.toFloat(0), c.toFloat(1)))
NIMBO_NUMBERS_CALL(rotate, 1, canvas.rotate(c.toFloat(0)))
NIMBO_NUMBERS_CALL(translate, 2, canvas.translate(c.toFloat(0), c.toFloat(1)))
NIMBO_NUMBERS_CALL(transform, 6,
                   canvas.transform(c.toFloat(0), c.toFloat(1), c.toFloat(2), c.toFloat(3), c.toFloat(4),
                                    c.toFloat(5)))
NIMBO_NUMBERS_CALL(setTransform, 6,
                   canvas.setTransform(c.toFloat(0), c.toFloat(1), c.toFloat(2), c.toFloat(3), c.toFloat(4),
                                       c.toFloat(5)))
NIMBO_CALL(save, canvas.save())
NIMBO_CALL(restore, canvas.restore())
// A global alpha or line width that is not a finite number changes nothing (NaN is not 0).
NIMBO_NUMBERS_CALL(nativeSetGlobalAlpha, 1, canvas.nativeSetGlobalAlpha(c.toFloat(0)))
NIMBO_NUMBERS_CALL(nativeSetLineWidth, 1, canvas.nativeSetLineWidth(c.toFloat(0)))
NIMBO_CONVERTED_CALL(nativeSetLineCap, 0, 1, canvas.nativeSetLineCap(intArg(c, 0)))
NIMBO_CONVERTED_CALL(nativeSetStrokeStyle, 0, 1, canvas.nativeSetStrokeStyle(colourArg(c, 0)))
NIMBO_CONVERTED_CALL(nativeSetFontInfo, 0, 1,
                     canvas.nativeSetFontInfo(c.toFloat(0), c.toBool(1), c.toBool(2)))
NIMBO_CALL(drawToDrawingBuffer, canvas.drawToDrawingBuffer())
NIMBO_CONVERTED_CALL(setCanvasWidth, 0, 1, canvas.setCanvasWidth(intArg(c, 0)))
NIMBO_CONVERTED_CALL(setCanvasHeight, 0, 1, canvas.setCanvasHeight(intArg(c, 0)))
NIMBO_CALL(nativeReset, canvas.nativeReset())
NIMBO_NUMBERS_CALL(clearRect, 4,
                   canvas.clearRect(static_cast<float>(intArg(c, 0)), static_cast<float>(intArg(c, 1)),
                                    static_cast<float>(intArg(c, 2)), static_cast<float>(intArg(c, 3))))
NIMBO_CALL(beginPath, canvas.beginPath())
NIMBO_CALL(closePath, canvas.closePath())
NIMBO_CALL(clip, canvas.clip())
// fill('evenodd') fills by the even-odd rule, anything else by the non-zero rule.
NIMBO_CALL(fill, canvas.fill(c.has(0) && c.toString(0) == "evenodd" ? kFillEvenOdd : kFillNonZero))
NIMBO_CALL(stroke, canvas.stroke())
NIMBO_NUMBERS_CALL(fillRect, 4, canvas.fillRect(c.toFloat(0), c.toFloat(1), c.toFloat(2), c.toFloat(3)))
NIMBO_NUMBERS_CALL(rect, 4, canvas.rect(c.toFloat(0), c.toFloat(1), c.toFloat(2), c.toFloat(3)))
NIMBO_NUMBERS_CALL(moveTo, 2, canvas.moveTo(c.toFloat(0), c.toFloat(1)))
NIMBO_NUMBERS_CALL(lineTo, 2, canvas.lineTo(c.toFloat(0), c.toFloat(1)))
NIMBO_NUMBERS_CALL(quadraticCurveTo, 4,
                   canvas.quadraticCurveTo(c.toFloat(0), c.toFloat(1), c.toFloat(2), c.toFloat(3)))
NIMBO_NUMBERS_CALL(bezierCurveTo, 6,
                   canvas.bezierCurveTo(c.toFloat(0), c.toFloat(1), c.toFloat(2), c.toFloat(3), c.toFloat(4),
                                        c.toFloat(5)))
NIMBO_CONVERTED_CALL(nativeArc, 0, 5,
                     canvas.nativeArc(c.toFloat(0), c.toFloat(1), c.toFloat(2), c.toFloat(3), c.toFloat(4),
                                      c.toBool(5)))
NIMBO_CALL(nativeSetFontPath, canvas.nativeSetFontPath(c.toString(0)))
NIMBO_CALL(nativeSetTextBaseline, canvas.nativeSetTextBaseline(c.toString(0)))
NIMBO_CALL(nativeSetTextAlign, canvas.nativeSetTextAlign(c.toString(0)))
NIMBO_CONVERTED_CALL(copyTexImage2DToCurrentTexture, 0, 3,
                     canvas.copyTexImage2DToCurrentTexture(intArg(c, 0), intArg(c, 1), intArg(c, 2)))
NIMBO_CONVERTED_CALL(copyTexSubImage2DToCurrentTexture, 0, 4,
                     canvas.copyTexSubImage2DToCurrentTexture(intArg(c, 0), intArg(c, 1), intArg(c, 2),
                                                              intArg(c, 3)))

#undef NIMBO_NUMBERS_CALL
#undef NIMBO_CONVERTED_CALL
#undef NIMBO_CALL

// fillText and strokeText: the text, its position and the maximum width (none when left
// out or undefined) converted in that order, as the web converts them; a position or a
// maximum width that is no finite number draws nothing.
JSValueRef drawText(Canvas& canvas, Call& c, bool stroke) {
    const std::string text = c.toString(0);
    const JSValueRef widthArg = c.arg(3);
    const bool fitted = widthArg && ScriptValue::typeOf(c.ctx, widthArg) != ScriptValue::Undefined;
    if (!c.numbers(fitted ? 3 : 2, 1)) return c.undefined();
    const double x = c.toNumber(1), y = c.toNumber(2);
    const double maxWidth = fitted ? c.toNumber(3) : Canvas::kNoMaxWidth;
    if (!std::isfinite(x) || !std::isfinite(y) || (fitted && !std::isfinite(maxWidth))) return c.undefined();
    const auto width = static_cast<float>(maxWidth);
    if (stroke)
        canvas.strokeText(text, static_cast<float>(x), static_cast<float>(y), width);
    else
        canvas.fillText(text, static_cast<float>(x), static_cast<float>(y), width);
    return c.undefined();
}
JSValueRef fillText(Canvas& canvas, Call& c) { return drawText(canvas, c, false); }
JSValueRef strokeText(Canvas& canvas, Call& c) { return drawText(canvas, c, true); }

JSValueRef nativeDrawImage(Canvas& canvas, Call& c) {
    Image* image = c.object<Image>(0);
    // A canvas (2D or WebGL) draws its current picture.
    Canvas* sourceCanvas = image ? nullptr : c.object<Canvas>(0);
    WebGLRenderingContextBase* sourceWebGL = image || sourceCanvas ? nullptr : c.object<WebGLRenderingContextBase>(0);
    if (c.argc > 1 && !c.numbers(c.argc - 1, 1)) return c.undefined();
    if ((sourceCanvas || sourceWebGL) && (c.argc == 3 || c.argc == 5 || c.argc == 9)) {
        float numbers[8];
        const int count = static_cast<int>(c.argc) - 1;
        for (int i = 0; i < count; ++i) numbers[i] = c.toFloat(static_cast<size_t>(i) + 1);
        if (sourceCanvas) canvas.nativeDrawCanvas(sourceCanvas, numbers, count);
        else canvas.nativeDrawWebGL(sourceWebGL, numbers, count);
        return c.undefined();
    }
    switch (c.argc) {
        case 3:
            canvas.nativeDrawImage(image, c.toFloat(1), c.toFloat(2));
            break;
        case 5:
            canvas.nativeDrawImage(image, c.toFloat(1), c.toFloat(2), c.toFloat(3), c.toFloat(4));
            break;
        case 9:
            canvas.nativeDrawImage(image, c.toFloat(1), c.toFloat(2), c.toFloat(3), c.toFloat(4), c.toFloat(5),
                                   c.toFloat(6), c.toFloat(7), c.toFloat(8));
            break;
        default:
            break;
    }
    return c.undefined();
}

JSValueRef nativeSetFillStyle(Canvas& canvas, Call& c) {
    if (c.argc == 1) {
        canvas.nativeSetFillStyle(colourArg(c, 0));
    } else if (c.argc == 2) {
        const std::int32_t kind = intArg(c, 0);
        TypedArrayView data(c, 1);
        if (data.data && data.byteLength <= 0x7fffffff)
            canvas.nativeSetFillStyle(kind, data.data, static_cast<int>(data.byteLength));
    }
    return c.undefined();
}

JSValueRef nativeGetTextWidth(Canvas& canvas, Call& c) { return c.number(canvas.nativeGetTextWidth(c.toString(0))); }

JSValueRef nativeGetImageData(Canvas& canvas, Call& c) {
    if (!c.numbers(4)) return c.undefined();
    const std::int32_t x = intArg(c, 0), y = intArg(c, 1), w = intArg(c, 2), h = intArg(c, 3);
    ByteArrayView out(c, 4);
    if (out.data && holdsPixels(out.byteLength, w, h, "nativeGetImageData"))
        canvas.nativeGetImageData(x, y, w, h, out.bytes());
    return c.undefined();
}

// The numbers are converted before the pixels are viewed: a valueOf among them may shrink or
// detach the pixels' buffer.
JSValueRef nativePutImageData(Canvas& canvas, Call& c) {
    if (!c.numbers(8, 1)) return c.undefined();
    std::int32_t n[8];
    for (size_t i = 0; i < 8; ++i) n[i] = intArg(c, i + 1);
    TypedArrayView data(c, 0);
    if (data.data && holdsPixels(data.byteLength, n[0], n[1], "nativePutImageData"))
        canvas.nativePutImageData(static_cast<const std::uint8_t*>(data.data), n[0], n[1], n[2], n[3], n[4], n[5],
                                  n[6], n[7]);
    return c.undefined();
}

JSValueRef toDataURL(Canvas& canvas, Call& c) { return c.string(canvas.toDataURL()); }

JSValueRef toTempFilePathSync(Canvas& canvas, Call& c) {
    if (!c.numbers(6)) return c.undefined();
    return c.string(canvas.toTempFilePathSync(intArg(c, 0), intArg(c, 1), intArg(c, 2), intArg(c, 3), intArg(c, 4),
                                              intArg(c, 5), c.toBool(6), c.toFloat(7)));
}

#define NIMBO_FN(name) {#name, bindMethod<Canvas, name>}

ScriptClass& canvasClass() {
    static ScriptClass cls(
        "CanvasRenderingContext2D",
        {NIMBO_FN(scale), NIMBO_FN(rotate), NIMBO_FN(translate), NIMBO_FN(transform), NIMBO_FN(setTransform),
         NIMBO_FN(save), NIMBO_FN(restore), NIMBO_FN(nativeDrawImage), NIMBO_FN(nativeSetGlobalAlpha),
         NIMBO_FN(nativeSetFillStyle), NIMBO_FN(nativeSetLineWidth), NIMBO_FN(nativeSetLineCap),
         NIMBO_FN(nativeSetStrokeStyle), NIMBO_FN(nativeSetFontInfo), NIMBO_FN(drawToDrawingBuffer),
         NIMBO_FN(setCanvasWidth), NIMBO_FN(setCanvasHeight), NIMBO_FN(nativeReset), NIMBO_FN(clearRect),
         NIMBO_FN(beginPath), NIMBO_FN(closePath), NIMBO_FN(clip), NIMBO_FN(fill), NIMBO_FN(stroke), NIMBO_FN(fillRect), NIMBO_FN(rect),
         NIMBO_FN(moveTo), NIMBO_FN(lineTo), NIMBO_FN(quadraticCurveTo), NIMBO_FN(bezierCurveTo), NIMBO_FN(nativeArc),
         NIMBO_FN(nativeSetFontPath), NIMBO_FN(nativeGetTextWidth), NIMBO_FN(nativeSetTextBaseline),
         NIMBO_FN(nativeSetTextAlign), NIMBO_FN(strokeText), NIMBO_FN(fillText),
         NIMBO_FN(copyTexImage2DToCurrentTexture), NIMBO_FN(copyTexSubImage2DToCurrentTexture),
         NIMBO_FN(nativeGetImageData), NIMBO_FN(nativePutImageData), NIMBO_FN(toDataURL),
         NIMBO_FN(toTempFilePathSync)});
    return cls;
}

#undef NIMBO_FN

}  // namespace

ScriptClass& CanvasRenderingContext2D::scriptClass() { return canvasClass(); }

void CanvasRenderingContext2D::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

void registerCanvasRenderingContext2D(JSContextRef ctx, JSObjectRef target) {
    if (!target) {
        canvasClass().classRef();
        return;
    }
    // The constructor functions go on before scripts can see the constructor.
    JSObjectRef constructor = canvasClass().install(ctx, nullptr);
    static const ScriptFunctionEntry functions[] = {{"create", bindFunction<create>},
                                                    {"gameLoadFont", bindFunction<gameLoadFont>},
                                                    {"getTextHeight", bindFunction<getTextHeight>}};
    ScriptValue::defineFunctions(ctx, constructor, functions, 3);
    ScriptValue::setProperty(ctx, target, canvasClass().name().c_str(), constructor);
}

}  // namespace nimbo
