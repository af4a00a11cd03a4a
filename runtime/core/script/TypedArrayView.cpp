#include "runtime/core/script/TypedArrayView.h"

#include <JavaScriptCore/JavaScript.h>

#include <cmath>
#include <cstdlib>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptValue.h"

namespace nimbo {

namespace {

uint8_t kindOfEngineType(int type) {
    switch (type) {
        case kScriptInt8Array: return TypedArrayView::Int8;
        case kScriptInt16Array: return TypedArrayView::Int16;
        case kScriptInt32Array: return TypedArrayView::Int32;
        case kScriptUint8Array:
        case kScriptUint8ClampedArray: return TypedArrayView::Uint8;
        case kScriptUint16Array: return TypedArrayView::Uint16;
        case kScriptUint32Array: return TypedArrayView::Uint32;
        case kScriptFloat32Array: return TypedArrayView::Float32;
        case kScriptFloat64Array: return TypedArrayView::Float64;
        case kScriptArrayBuffer: return TypedArrayView::ArrayBuffer;
        default: return TypedArrayView::None;
    }
}

// The longest plain array copied into a view: enough for any pixel rectangle a canvas reads,
// and a bound on what a script's `length` (up to 2^32 - 1 on a sparse array) can make native
// code allocate and walk.
constexpr uint32_t kMaxPlainArrayLength = 1u << 24;

// The length of a plain array to copy, or false when it is longer than a view takes.
bool plainArrayLength(JSContextRef ctx, JSValueRef array, uint32_t* length) {
    *length = ScriptValue::toUInt(ctx, ScriptValue::getProperty(ctx, const_cast<JSObjectRef>(array), internedName(kNameLength)));
    return *length <= kMaxPlainArrayLength;
}

double elementNumber(JSContextRef ctx, JSValueRef array, uint32_t i) {
    double d = ScriptValue::toNumber(ctx, ScriptValue::getPropertyAtIndex(ctx, const_cast<JSObjectRef>(array), i));
    return std::isnan(d) ? 0 : d;
}

int32_t truncateToInt32(double d) {
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}

}  // namespace

bool TypedArrayView::viewTypedArray(JSContextRef ctx, JSValueRef value, uint8_t onlyKind) {
    if (!ScriptValue::isObject(ctx, value)) return false;
    int type = ScriptValue::typedArrayType(ctx, value);
    uint8_t kind = kindOfEngineType(type);
    if (kind == None || (onlyKind != None && kind != onlyKind)) return false;
    ScriptValue::TypedArrayData array = ScriptValue::getTypedArrayData(ctx, value, type);
    data = array.data;
    byteLength = array.data ? array.byteLength : 0;
    elementKind = kind;
    return true;
}

TypedArrayView::TypedArrayView(JSContextRef ctx, JSValueRef value) { viewTypedArray(ctx, value, None); }

TypedArrayView::~TypedArrayView() {
    if (ownsCopy) std::free(data);
}

WritableTypedArrayView::WritableTypedArrayView(JSContextRef ctx, JSValueRef value) : context(ctx) {
    if (viewTypedArray(ctx, value, None)) array = value;
}

Int32ArrayView::Int32ArrayView(JSContextRef ctx, JSValueRef value) {
    if (viewTypedArray(ctx, value, Int32)) return;
    if (!ScriptValue::isArray(ctx, value) || ScriptValue::typedArrayType(ctx, value) != kScriptNotTypedArray) return;
    uint32_t n = 0;
    if (!plainArrayLength(ctx, value, &n)) return;
    auto* ints = static_cast<int32_t*>(std::malloc(n ? n * sizeof(int32_t) : 1));
    if (!ints) return;
    for (uint32_t i = 0; i < n; ++i) ints[i] = truncateToInt32(elementNumber(ctx, value, i));
    data = ints;
    byteLength = n * sizeof(int32_t);
    elementKind = Int32;
    ownsCopy = true;
}

Float32ArrayView::Float32ArrayView(JSContextRef ctx, JSValueRef value) {
    if (viewTypedArray(ctx, value, Float32)) return;
    if (!ScriptValue::isArray(ctx, value) || ScriptValue::typedArrayType(ctx, value) != kScriptNotTypedArray) return;
    uint32_t n = 0;
    if (!plainArrayLength(ctx, value, &n)) return;
    auto* floats = static_cast<float*>(std::malloc(n ? n * sizeof(float) : 1));
    if (!floats) return;
    for (uint32_t i = 0; i < n; ++i) floats[i] = static_cast<float>(elementNumber(ctx, value, i));
    data = floats;
    byteLength = n * sizeof(float);
    elementKind = Float32;
    ownsCopy = true;
}

ByteArrayView::ByteArrayView(JSContextRef ctx, JSValueRef value) : context(ctx) {
    if (viewTypedArray(ctx, value, Uint8)) {
        array = value;
        return;
    }
    if (!ScriptValue::isArray(ctx, value) || ScriptValue::typedArrayType(ctx, value) != kScriptNotTypedArray) return;
    uint32_t n = 0;
    if (!plainArrayLength(ctx, value, &n)) return;
    data = std::calloc(n ? n : 1, 1);
    if (!data) return;
    byteLength = n;
    elementKind = Uint8;
    ownsCopy = true;
    isPlainArray = true;
    array = value;
}

ByteArrayView::~ByteArrayView() {
    if (!isPlainArray || !data) return;
    JSObjectRef target = const_cast<JSObjectRef>(array);
    for (size_t i = 0; i < byteLength; ++i)
        ScriptValue::setPropertyAtIndex(context, target, static_cast<unsigned>(i),
                                        JSValueMakeNumber(context, bytes()[i]));
}

}  // namespace nimbo
