#include "runtime/core/script/TypedArrayView.h"

#include <JavaScriptCore/JavaScript.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/script/ScriptClass.h"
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

// Element i of a plain array as a number (NaN as 0). A conversion that throws (a valueOf of
// the page's) gives the call its exception, as the web's conversion of the array would.
double elementNumber(const ScriptCall& call, JSValueRef array, uint32_t i) {
    JSValueRef sink = nullptr;
    JSValueRef* slot = call.exception && !*call.exception ? call.exception : &sink;
    double d = ScriptValue::toNumber(
        call.ctx, ScriptValue::getPropertyAtIndex(call.ctx, const_cast<JSObjectRef>(array), i), slot);
    return std::isnan(d) ? 0 : d;
}

int32_t truncateToInt32(double d) {
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// The element of a typed array's bytes at `at` (of any alignment), as a number.
template <class T>
double typedElement(const unsigned char* at) {
    T e;
    std::memcpy(&e, at, sizeof e);
    return static_cast<double>(e);
}

// Whether a value is a plain JS array (not a typed one) that a view may copy.
bool isPlainJSArray(JSContextRef ctx, JSValueRef value) {
    return ScriptValue::isArray(ctx, value) && ScriptValue::typedArrayType(ctx, value) == kScriptNotTypedArray;
}

// The engine's getter of ArrayBuffer.prototype.resizable, per global context: true for a
// resizable buffer, a TypeError for shared memory, false for any other buffer.
struct ResizableTest {
    JSGlobalContextRef context;
    JSObjectRef getter;  // protected; none where the engine has no resizable buffers
    // The buffer last found fixed and unshared, held (protected) so that no other buffer can
    // take its place: a game hands the same arrays over and over, and the answer of a
    // buffer never changes.
    JSObjectRef lastFixed = nullptr;
};

std::vector<ResizableTest>& resizableTests() {
    static std::vector<ResizableTest> tests;
    return tests;
}

ResizableTest* resizableTestOf(JSContextRef ctx) {
    JSGlobalContextRef global = JSContextGetGlobalContext(ctx);
    for (ResizableTest& test : resizableTests())
        if (test.context == global) return &test;
    return nullptr;
}

// Whether the buffer under a view may be viewed by the call; a refusal throws its TypeError.
bool acceptsBuffer(const ScriptCall& call, JSObjectRef buffer, TypedArrayView::Accepts accepts) {
    // A context the script engine did not make has no test, and no page of its own.
    ResizableTest* test = resizableTestOf(call.ctx);
    if (!test || !test->getter || !buffer || buffer == test->lastFixed) return true;
    JSValueRef thrown = nullptr;
    JSValueRef resizable = JSObjectCallAsFunction(call.ctx, test->getter, buffer, 0, nullptr, &thrown);
    if (thrown) {
        // The getter takes every ArrayBuffer: what it refuses is shared memory.
        if (accepts & TypedArrayView::SharedMemory) return true;
        call.throwTypeError("a view of shared memory is not accepted here");
        return false;
    }
    if (JSValueToBoolean(call.ctx, resizable)) {
        call.throwTypeError("a view of a resizable ArrayBuffer is not accepted here");
        return false;
    }
    if (test->lastFixed) JSValueUnprotect(test->context, test->lastFixed);
    JSValueProtect(test->context, buffer);
    test->lastFixed = buffer;
    return true;
}

}  // namespace

void TypedArrayView::learnContext(JSContextRef ctx) {
    if (!ctx || resizableTestOf(ctx)) return;
    JSGlobalContextRef global = JSContextGetGlobalContext(ctx);
    JSStringRef source = JSStringCreateWithUTF8CString(
        "(function () { var d = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, 'resizable');"
        " return d && typeof d.get === 'function' ? d.get : null; })()");
    JSValueRef thrown = nullptr;
    JSValueRef getter = JSEvaluateScript(ctx, source, nullptr, nullptr, 1, &thrown);
    JSStringRelease(source);
    JSObjectRef function = nullptr;
    if (!thrown && getter && JSValueIsObject(ctx, getter)) {
        function = JSValueToObject(ctx, getter, nullptr);
        JSValueProtect(global, function);
    }
    resizableTests().push_back({global, function});
}

void TypedArrayView::forgetContext(JSContextRef ctx) {
    if (!ctx) return;
    JSGlobalContextRef global = JSContextGetGlobalContext(ctx);
    auto& tests = resizableTests();
    for (auto it = tests.begin(); it != tests.end(); ++it) {
        if (it->context != global) continue;
        if (it->getter) JSValueUnprotect(global, it->getter);
        if (it->lastFixed) JSValueUnprotect(global, it->lastFixed);
        tests.erase(it);
        return;
    }
}

uint8_t TypedArrayView::kindOf(JSContextRef ctx, JSValueRef value) {
    if (!ScriptValue::isObject(ctx, value)) return None;
    uint8_t kind = kindOfEngineType(ScriptValue::typedArrayType(ctx, value));
    if (kind != None) return kind;
    JSValueRef thrown = nullptr;
    return JSObjectGetTypedArrayBuffer(ctx, const_cast<JSObjectRef>(value), &thrown) && !thrown ? DataView : None;
}

void TypedArrayView::open(const ScriptCall& call) {
    call_ = &call;
    ++call.openViews;
}

bool TypedArrayView::mayCopy(const ScriptCall& call) {
    if (call.openViews == 0) return true;
    Log::print(Log::Error, "binding fault: a plain array copied while a view of the call's bytes is open");
    return false;
}

bool TypedArrayView::viewArgument(const ScriptCall& call, size_t i, uint8_t onlyKind, Accepts accepts) {
    // A conversion of the call threw: the call has that exception to throw and does nothing,
    // so it gets no bytes to act on.
    if (call.threw()) {
        refused = true;
        return false;
    }
    JSContextRef ctx = call.ctx;
    JSValueRef value = call.arg(i);
    if (!ScriptValue::isObject(ctx, value)) return false;
    auto* object = const_cast<JSObjectRef>(value);
    uint8_t kind = kindOfEngineType(ScriptValue::typedArrayType(ctx, value));
    JSValueRef thrown = nullptr;
    JSObjectRef buffer = object;
    if (kind != ArrayBuffer) {
        // A typed array's buffer; an object with none is no view (a DataView has one, and
        // no element kind).
        buffer = JSObjectGetTypedArrayBuffer(ctx, object, &thrown);
        if (thrown || !buffer) return false;
        if (kind == None) kind = DataView;
    }
    if (onlyKind != None && kind != onlyKind) return false;
    if (!acceptsBuffer(call, buffer, accepts)) {
        refused = true;
        return false;
    }
    if (kind == ArrayBuffer) {
        data = JSObjectGetArrayBufferBytesPtr(ctx, object, &thrown);
        byteLength = thrown ? 0 : JSObjectGetArrayBufferByteLength(ctx, object, &thrown);
    } else {
        // The engine gives the start of the backing store; a view may begin further in.
        void* base = JSObjectGetTypedArrayBytesPtr(ctx, object, &thrown);
        size_t offset = thrown || !base ? 0 : JSObjectGetTypedArrayByteOffset(ctx, object, &thrown);
        byteLength = thrown || !base ? 0 : JSObjectGetTypedArrayByteLength(ctx, object, &thrown);
        data = base ? static_cast<char*>(base) + offset : nullptr;
    }
    // A detached buffer has no bytes.
    if (thrown || !data) {
        data = nullptr;
        byteLength = 0;
    }
    elementKind = kind;
    open(call);
    return true;
}

TypedArrayView::TypedArrayView(const ScriptCall& call, size_t i, Accepts accepts) {
    viewArgument(call, i, None, accepts);
}

TypedArrayView::~TypedArrayView() {
    if (ownsCopy) std::free(data);
    if (call_) --call_->openViews;
}

WritableTypedArrayView::WritableTypedArrayView(const ScriptCall& call, size_t i, Accepts accepts) {
    viewArgument(call, i, None, accepts);
}

bool TypedArrayView::copyOtherElements(const ScriptCall& call, size_t i, uint8_t asKind, Accepts accepts) {
    TypedArrayView source;
    if (!source.viewArgument(call, i, None, accepts)) {
        refused = source.refused;
        return refused;
    }
    size_t size = 0;
    switch (source.elementKind) {
        case Uint8:
        case Int8: size = 1; break;
        case Uint16:
        case Int16: size = 2; break;
        case Uint32:
        case Int32:
        case Float32: size = 4; break;
        case Float64: size = 8; break;
        default: return false;  // an ArrayBuffer or a DataView holds no sequence of numbers
    }
    const size_t n = source.byteLength / size;
    if (n > kMaxPlainArrayLength) return false;
    auto* out = static_cast<unsigned char*>(std::malloc(n ? n * 4 : 1));
    if (!out) return false;
    const auto* in = static_cast<const unsigned char*>(source.data);
    for (size_t k = 0; k < n; ++k) {
        const unsigned char* at = in + k * size;
        double v = 0;
        switch (source.elementKind) {
            case Uint8: v = typedElement<uint8_t>(at); break;
            case Int8: v = typedElement<int8_t>(at); break;
            case Uint16: v = typedElement<uint16_t>(at); break;
            case Int16: v = typedElement<int16_t>(at); break;
            case Uint32: v = typedElement<uint32_t>(at); break;
            case Int32: v = typedElement<int32_t>(at); break;
            case Float32: v = typedElement<float>(at); break;
            default: v = typedElement<double>(at); break;
        }
        if (std::isnan(v)) v = 0;
        if (asKind == Int32) {
            const int32_t e = truncateToInt32(v);
            std::memcpy(out + k * 4, &e, 4);
        } else {
            const float e = static_cast<float>(v);
            std::memcpy(out + k * 4, &e, 4);
        }
    }
    data = out;
    byteLength = n * 4;
    elementKind = asKind;
    ownsCopy = true;
    return true;
}

Int32ArrayView::Int32ArrayView(const ScriptCall& call, size_t i, Accepts accepts) {
    if (viewArgument(call, i, Int32, accepts) || refused) return;
    if (copyOtherElements(call, i, Int32, accepts) || refused) return;
    JSContextRef ctx = call.ctx;
    JSValueRef value = call.arg(i);
    uint32_t n = 0;
    if (!isPlainJSArray(ctx, value) || !plainArrayLength(ctx, value, &n) || !mayCopy(call)) return;
    auto* ints = static_cast<int32_t*>(std::malloc(n ? n * sizeof(int32_t) : 1));
    if (!ints) return;
    for (uint32_t k = 0; k < n && !call.threw(); ++k) ints[k] = truncateToInt32(elementNumber(call, value, k));
    if (call.threw()) {
        std::free(ints);
        refused = true;
        return;
    }
    data = ints;
    byteLength = n * sizeof(int32_t);
    elementKind = Int32;
    ownsCopy = true;
}

Float32ArrayView::Float32ArrayView(const ScriptCall& call, size_t i, Accepts accepts) {
    if (viewArgument(call, i, Float32, accepts) || refused) return;
    if (copyOtherElements(call, i, Float32, accepts) || refused) return;
    JSContextRef ctx = call.ctx;
    JSValueRef value = call.arg(i);
    uint32_t n = 0;
    if (!isPlainJSArray(ctx, value) || !plainArrayLength(ctx, value, &n) || !mayCopy(call)) return;
    auto* floats = static_cast<float*>(std::malloc(n ? n * sizeof(float) : 1));
    if (!floats) return;
    for (uint32_t k = 0; k < n && !call.threw(); ++k) floats[k] = static_cast<float>(elementNumber(call, value, k));
    if (call.threw()) {
        std::free(floats);
        refused = true;
        return;
    }
    data = floats;
    byteLength = n * sizeof(float);
    elementKind = Float32;
    ownsCopy = true;
}

ByteArrayView::ByteArrayView(const ScriptCall& call, size_t i) : context(call.ctx) {
    if (viewArgument(call, i, Uint8, FixedBuffers)) {
        array = call.arg(i);
        return;
    }
    if (refused) return;
    JSValueRef value = call.arg(i);
    uint32_t n = 0;
    if (!isPlainJSArray(context, value) || !plainArrayLength(context, value, &n) || !mayCopy(call)) return;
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
