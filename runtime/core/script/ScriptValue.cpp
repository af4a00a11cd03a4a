/*
 * Implements the helpers through which bindings read, build and convert JavaScript values. Each
 * helper wraps JavaScriptCore calls so that an engine exception goes to an out pointer or is
 * printed, and never escapes into native code. Once ScriptValueEncoding::learn has confirmed the
 * engine's value encoding, the type tests and the boxing and unboxing of numbers, booleans, null
 * and undefined read the value's bits directly; cells, or every value before that point, go
 * through engine calls. Strings cross between UTF-8 and the engine's UTF-16 through ScriptString.
 * ScriptArrayBuilder grows an array element by element, and the two array makers at the end build
 * on it.
 */
#include "runtime/core/script/ScriptValue.h"

#include <JavaScriptCore/JavaScript.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/core/foundation/TextEncoding.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptTasks.h"
#include "runtime/core/script/ScriptValueEncoding.h"

namespace nimbo {

namespace {

// Writes a message line and the formatted exception to the standard output.
void printFailure(JSContextRef ctx, const char* message, JSValueRef exception) {
    std::puts(message);
    ScriptEngine::printException(ctx, exception);
}

// Hands the exception to the caller's out pointer, or prints it with the message.
void handOrPrint(JSContextRef ctx, const char* message, JSValueRef exception, JSValueRef* out) {
    if (out)
        *out = exception;
    else
        printFailure(ctx, message, exception);
}

// An address for empty arrays: the engine wants a pointer even for zero bytes.
char gEmptyBytes[8];

}  // namespace

void ScriptValueEncoding::learn(JSContextRef ctx) {
    // The probe is filled and checked in a local, and it is published through current() only at
    // the end, so other helpers never see a half-learned encoding.
    ScriptValueEncoding probe;
    // Both the int32 tag and the double offset are derived from the engine's boxing of 0. A tag of
    // zero could not tell numbers from other values, so it leaves the encoding unknown.
    uint64_t zero = bitsOf(JSValueMakeNumber(ctx, 0));
    probe.int32Tag = static_cast<uint32_t>(zero >> 32);
    probe.doubleOffset = zero ^ (zero << 1);
    probe.known = probe.int32Tag != 0;
    const double samples[] = {0.0, 1.0, -1.0, 2147483647.0, -2147483648.0, 2147483648.0, 0.5, -2.25, -0.0,
                              1e300, -1e-300, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    // Each sample must round-trip exactly: encodeNumber must reproduce the engine's bits, decoding
    // must give the same value with the same sign (so -0.0 is not taken for 0), and NaN need only
    // decode to some NaN.
    for (double x : samples) {
        if (!probe.known) break;
        uint64_t engine = bitsOf(JSValueMakeNumber(ctx, x));
        double back = probe.decodeNumber(engine);
        bool same = std::isnan(x) ? std::isnan(back) : (back == x && std::signbit(back) == std::signbit(x));
        if (probe.encodeNumber(x) != engine || !same || !probe.isNumber(engine)) probe.known = false;
    }
    // The fixed immediate constants and the cell test must also match what the engine makes. Any
    // mismatch resets current() to the default, unknown encoding.
    if (bitsOf(JSValueMakeBoolean(ctx, false)) != kFalse || bitsOf(JSValueMakeBoolean(ctx, true)) != kTrue ||
        bitsOf(JSValueMakeNull(ctx)) != kNull || bitsOf(JSValueMakeUndefined(ctx)) != kUndefined)
        probe.known = false;
    JSObjectRef object = JSObjectMake(ctx, nullptr, nullptr);
    if (!probe.isCell(bitsOf(object))) probe.known = false;
    current() = probe.known ? probe : ScriptValueEncoding{};
}

// Numbers and immediates are typed from their bits. Strings, objects and other cells, and every
// value while the encoding is unknown, go through JSValueGetType, whose numbering the Type enum
// follows.
int ScriptValue::typeOf(JSContextRef ctx, JSValueRef v) {
    if (!v) return Undefined;
    const ScriptValueEncoding& e = ScriptValueEncoding::current();
    if (e.known) {
        uint64_t bits = ScriptValueEncoding::bitsOf(v);
        if (e.isNumber(bits)) return Number;
        if (e.isImmediate(bits)) {
            if (ScriptValueEncoding::immediateIsBool(bits)) return Boolean;
            // An immediate that is neither boolean nor null is read as undefined.
            return ScriptValueEncoding::immediateIsNull(bits) ? Null : Undefined;
        }
    }
    return JSValueGetType(ctx, v);
}

bool ScriptValue::isObject(JSContextRef ctx, JSValueRef v) {
    if (!v) return false;
    const ScriptValueEncoding& e = ScriptValueEncoding::current();
    // A number or immediate can never be an object, so the engine call is skipped for them.
    if (e.known && !e.isCell(ScriptValueEncoding::bitsOf(v))) return false;
    return JSValueIsObject(ctx, v);
}

bool ScriptValue::isArray(JSContextRef ctx, JSValueRef v) { return isObject(ctx, v) && JSValueIsArray(ctx, v); }

bool ScriptValue::isFunction(JSContextRef ctx, JSValueRef v) {
    // The const_cast is valid only because isObject has just confirmed an object.
    return isObject(ctx, v) && JSObjectIsFunction(ctx, const_cast<JSObjectRef>(v));
}

ScriptValue ScriptValue::asObject(JSContextRef ctx, JSValueRef v) {
    // The context is kept even when the value is dropped, so callers test the result's value for
    // null.
    return {ctx, isObject(ctx, v) ? v : nullptr};
}

JSValueRef ScriptValue::undefined(JSContextRef ctx) {
    if (ScriptValueEncoding::current().known) return ScriptValueEncoding::valueOf(ScriptValueEncoding::kUndefined);
    return JSValueMakeUndefined(ctx);
}

JSValueRef ScriptValue::null(JSContextRef ctx) {
    if (ScriptValueEncoding::current().known) return ScriptValueEncoding::valueOf(ScriptValueEncoding::kNull);
    return JSValueMakeNull(ctx);
}

JSValueRef ScriptValue::makeBool(JSContextRef ctx, bool b) {
    if (ScriptValueEncoding::current().known)
        return ScriptValueEncoding::valueOf(b ? ScriptValueEncoding::kTrue : ScriptValueEncoding::kFalse);
    return JSValueMakeBoolean(ctx, b);
}

// When known, encodeNumber boxes integral values in int32 range as the int32 form, so 3.0 becomes
// the tag with 3 in the low bits. -0.0 and 0.5 take the double form.
JSValueRef ScriptValue::makeNumber(JSContextRef ctx, double x) {
    const ScriptValueEncoding& e = ScriptValueEncoding::current();
    if (e.known) return ScriptValueEncoding::valueOf(e.encodeNumber(x));
    return JSValueMakeNumber(ctx, x);
}

JSValueRef ScriptValue::makeString(JSContextRef ctx, const char* bytes, size_t length) {
    // Null bytes make an empty string, and the length is then ignored.
    JSStringRef s = ScriptString::fromUtf8(bytes ? bytes : "", bytes ? static_cast<long>(length) : 0);
    JSValueRef v = JSValueMakeString(ctx, s);
    // The engine value keeps its own string, so this reference is released at once.
    JSStringRelease(s);
    return v;
}

JSObjectRef ScriptValue::makeObject(JSContextRef ctx) { return JSObjectMake(ctx, nullptr, nullptr); }

JSObjectRef ScriptValue::makeArray(JSContextRef ctx, size_t count, const JSValueRef* values) {
    JSValueRef exception = nullptr;
    JSObjectRef array = JSObjectMakeArray(ctx, count, values, &exception);
    // The array may be null after an exception; it is printed, not handed back.
    if (exception) printFailure(ctx, "Failed to make array.", exception);
    return array;
}

bool ScriptValue::toBool(JSContextRef ctx, JSValueRef v) {
    if (!v) return false;
    const ScriptValueEncoding& e = ScriptValueEncoding::current();
    if (e.known) {
        uint64_t bits = ScriptValueEncoding::bitsOf(v);
        if (e.isNumber(bits)) {
            double d = e.decodeNumber(bits);
            // 0, -0 and NaN are falsy; every other number is truthy.
            return d != 0 && !std::isnan(d);
        }
        // Of the immediates, only true is truthy.
        if (e.isImmediate(bits)) return ScriptValueEncoding::immediateTruth(bits);
    }
    return JSValueToBoolean(ctx, v);
}

double ScriptValue::toNumber(JSContextRef ctx, JSValueRef v, JSValueRef* exception) {
    if (!v) return 0;
    const ScriptValueEncoding& e = ScriptValueEncoding::current();
    if (e.known) {
        uint64_t bits = ScriptValueEncoding::bitsOf(v);
        if (e.isNumber(bits)) return e.decodeNumber(bits);
        // true reads as 1; false, null and undefined read as 0, skipping the engine.
        if (e.isImmediate(bits)) return ScriptValueEncoding::immediateTruth(bits) ? 1 : 0;
    }
    switch (JSValueGetType(ctx, v)) {
        case kJSTypeUndefined:
        case kJSTypeNull:
            return 0;
        case kJSTypeBoolean:
            return JSValueToBoolean(ctx, v) ? 1 : 0;
        default: {
            // Strings, objects and symbols can throw while converting; the exception goes to the
            // caller's pointer or is printed, and 0 is returned.
            JSValueRef thrown = nullptr;
            double d = JSValueToNumber(ctx, v, &thrown);
            if (thrown) {
                handOrPrint(ctx, "Failed toNumber", thrown, exception);
                return 0;
            }
            return d;
        }
    }
}

uint32_t ScriptValue::uint32Of(double d) {
    // Modulo 2^32 whatever the size: a number past the 64-bit range keeps its low bits (0 for
    // most), as the web's integer arguments read it, rather than becoming 2^32 - 1.
    if (!std::isfinite(d)) return 0;
    // Worked values: -1 gives fmod -1, then +2^32 gives 4294967295. 4294967298.7 truncates to
    // 4294967298, which fmod reduces to 2.
    double low = std::fmod(std::trunc(d), 4294967296.0);  // exact
    if (low < 0) low += 4294967296.0;
    return static_cast<uint32_t>(low);
}

// The unsigned result is reinterpreted as signed, so 4294967295 becomes -1.
int32_t ScriptValue::toInt(JSContextRef ctx, JSValueRef v) { return static_cast<int32_t>(uint32Of(toNumber(ctx, v))); }

uint32_t ScriptValue::toUInt(JSContextRef ctx, JSValueRef v) { return uint32Of(toNumber(ctx, v)); }

JSStringRef ScriptValue::toStringCopy(JSContextRef ctx, JSValueRef v, JSValueRef* exception) {
    // A missing value converts as undefined, giving "undefined".
    if (!v) v = JSValueMakeUndefined(ctx);
    JSValueRef thrown = nullptr;
    JSStringRef s = JSValueToStringCopy(ctx, v, &thrown);
    if (thrown || !s) {
        if (s) JSStringRelease(s);
        if (thrown) handOrPrint(ctx, "Failed toString", thrown, exception);
        // On failure the result is the interned empty name with one extra reference, so callers
        // release exactly one reference whether or not conversion failed.
        makeInternedNames();
        return JSStringRetain(internedName(kNameEmpty));
    }
    return s;
}

std::string ScriptValue::toStdString(JSContextRef ctx, JSValueRef v) {
    if (v && JSValueIsString(ctx, v)) {
        // Strings convert without an exception path.
        JSStringRef s = JSValueToStringCopy(ctx, v, nullptr);
        std::string out = ScriptString::toStdString(s);
        JSStringRelease(s);
        return out;
    }
    // Non-strings, and a null value, go through toStringCopy, which handles exceptions and the
    // missing value.
    JSStringRef s = toStringCopy(ctx, v);
    std::string out = ScriptString::toStdString(s);
    JSStringRelease(s);
    return out;
}

std::string ScriptValue::stringOf(JSContextRef ctx, JSValueRef v) {
    // This gives the same text toStringCopy would, but without an engine call.
    if (!v) return "undefined";
    return toStdString(ctx, v);
}

std::string ScriptValue::toJSON(JSContextRef ctx, JSValueRef v, JSValueRef* exception) {
    if (!v) return std::string();
    JSValueRef thrown = nullptr;
    // An indent of 0 gives compact JSON.
    JSStringRef s = JSValueCreateJSONString(ctx, v, 0, &thrown);
    if (thrown) {
        if (s) JSStringRelease(s);
        handOrPrint(ctx, "Failed toJSON", thrown, exception);
        return std::string();
    }
    // s can be null without an exception; ScriptString::toStdString then gives an empty string.
    std::string out = ScriptString::toStdString(s);
    if (s) JSStringRelease(s);
    return out;
}

// A null object gives null. An exception is always printed here, with no out pointer.
JSValueRef ScriptValue::getProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name) {
    if (!object) return nullptr;
    JSValueRef thrown = nullptr;
    JSValueRef v = JSObjectGetProperty(ctx, object, name, &thrown);
    if (thrown) {
        printFailure(ctx, "Failed to get property", thrown);
        return nullptr;
    }
    return v;
}

JSValueRef ScriptValue::getProperty(JSContextRef ctx, JSObjectRef object, const char* name) {
    JSStringRef s = JSStringCreateWithUTF8CString(name);
    JSValueRef v = getProperty(ctx, object, s);
    JSStringRelease(s);
    return v;
}

void ScriptValue::setProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef v) {
    if (!object) return;
    JSValueRef thrown = nullptr;
    // A null value is stored as undefined.
    JSObjectSetProperty(ctx, object, name, v ? v : JSValueMakeUndefined(ctx), kJSPropertyAttributeNone, &thrown);
    if (thrown) printFailure(ctx, "Failed to set property", thrown);
}

void ScriptValue::setProperty(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef v) {
    JSStringRef s = JSStringCreateWithUTF8CString(name);
    setProperty(ctx, object, s, v);
    JSStringRelease(s);
}

JSValueRef ScriptValue::getPropertyAtIndex(JSContextRef ctx, JSObjectRef object, unsigned index) {
    if (!object) return nullptr;
    JSValueRef thrown = nullptr;
    JSValueRef v = JSObjectGetPropertyAtIndex(ctx, object, index, &thrown);
    if (thrown) {
        printFailure(ctx, "Failed to get property", thrown);
        return nullptr;
    }
    return v;
}

void ScriptValue::setPropertyAtIndex(JSContextRef ctx, JSObjectRef object, unsigned index, JSValueRef v) {
    if (!object) return;
    JSValueRef thrown = nullptr;
    JSObjectSetPropertyAtIndex(ctx, object, index, v ? v : JSValueMakeUndefined(ctx), &thrown);
    if (thrown) printFailure(ctx, "Failed to set property", thrown);
}

ScriptValue ScriptValue::callAsFunction(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argc,
                                        const JSValueRef* argv, JSValueRef* exception) {
    // A non-function gives a null value with no exception set.
    if (!isFunction(ctx, function)) return {ctx, nullptr};
    JSValueRef thrown = nullptr;
    // The entry object is held across the call and destroyed after the result or exception is
    // handled.
    ScriptTasks::Entry entry(ctx);
    JSValueRef result = JSObjectCallAsFunction(ctx, function, thisObject, argc, argv, &thrown);
    if (thrown) {
        handOrPrint(ctx, "Failed to call function", thrown, exception);
        return {ctx, nullptr};
    }
    return {ctx, result};
}

int ScriptValue::typedArrayType(JSContextRef ctx, JSValueRef v) {
    if (!v) return kScriptNotTypedArray;
    JSValueRef thrown = nullptr;
    JSTypedArrayType type = JSValueGetTypedArrayType(ctx, v, &thrown);
    if (thrown) {
        printFailure(ctx, "Failed typedArrayType", thrown);
        return kScriptNotTypedArray;
    }
    // The 64-bit integer arrays have no native counterpart.
    if (type > kJSTypedArrayTypeNone) return kScriptNotTypedArray;
    return static_cast<int>(type);
}

static void freeBytes(void* bytes, void*) { std::free(bytes); }

JSObjectRef ScriptValue::makeTypedArray(JSContextRef ctx, int type, void* bytes, size_t size, bool borrowed) {
    // Valid types run from kScriptInt8Array to kScriptArrayBuffer.
    if (type < 0 || type > kScriptArrayBuffer) return nullptr;
    JSTypedArrayBytesDeallocator deallocator = nullptr;
    void* block = bytes;
    // A copied, empty block uses the shared static address with no deallocator. A non-empty copy
    // is malloc'ed, and freeBytes frees it once the engine releases the array.
    if (!borrowed) {
        if (size == 0) {
            block = gEmptyBytes;
        } else {
            block = std::malloc(size);
            std::memcpy(block, bytes, size);
            deallocator = freeBytes;
        }
    } else if (!block) {
        block = gEmptyBytes;
        size = 0;
    }
    JSValueRef thrown = nullptr;
    JSObjectRef array =
        type == kScriptArrayBuffer
            ? JSObjectMakeArrayBufferWithBytesNoCopy(ctx, block, size, deallocator, nullptr, &thrown)
            : JSObjectMakeTypedArrayWithBytesNoCopy(ctx, static_cast<JSTypedArrayType>(type), block, size,
                                                    deallocator, nullptr, &thrown);
    if (thrown || !array) {
        if (thrown) printFailure(ctx, "Failed to make typed array", thrown);
        // Only a block copied here is freed; borrowed bytes stay with their owner.
        if (deallocator) std::free(block);
        return nullptr;
    }
    return array;
}

ScriptValue::TypedArrayData ScriptValue::getTypedArrayData(JSContextRef ctx, JSValueRef v, int type) {
    TypedArrayData out;
    // Only types 0 through kScriptArrayBuffer are read; anything else gives an empty result.
    if (!isObject(ctx, v) || type >= kScriptNotTypedArray || type < 0) return out;
    JSObjectRef object = const_cast<JSObjectRef>(v);
    JSValueRef thrown = nullptr;
    if (type == kScriptArrayBuffer) {
        out.data = JSObjectGetArrayBufferBytesPtr(ctx, object, &thrown);
        if (!thrown) out.byteLength = JSObjectGetArrayBufferByteLength(ctx, object, &thrown);
    } else {
        // Each later engine call is skipped once one has thrown, and any throw discards the
        // partial result.
        out.byteLength = JSObjectGetTypedArrayByteLength(ctx, object, &thrown);
        // The engine gives the start of the backing store; a view may begin further in.
        void* base = thrown ? nullptr : JSObjectGetTypedArrayBytesPtr(ctx, object, &thrown);
        size_t offset = (thrown || !base) ? 0 : JSObjectGetTypedArrayByteOffset(ctx, object, &thrown);
        out.data = base ? static_cast<char*>(base) + offset : nullptr;
    }
    if (thrown) {
        printFailure(ctx, "Failed to get typed array data", thrown);
        return TypedArrayData{};
    }
    // A buffer with no bytes (a detached one, say) reports length 0.
    if (!out.data) out.byteLength = 0;
    return out;
}

void ScriptValue::defineFunctions(JSContextRef ctx, JSObjectRef object, const ScriptFunctionEntry* table,
                                  size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // One string serves as both the function's name and the property key; it is released after
        // both uses.
        JSStringRef name = JSStringCreateWithUTF8CString(table[i].name);
        JSObjectRef fn = JSObjectMakeFunctionWithCallback(ctx, name, table[i].callback);
        setProperty(ctx, object, name, fn);
        JSStringRelease(name);
    }
}

JSStringRef ScriptString::fromUtf8(const char* bytes, long length) {
    size_t count = 0;
    // Null bytes give zero units and so an empty engine string. The engine string copies the
    // units, so they are freed right after.
    char16_t* units = bytes ? utf8ToUtf16(bytes, length, &count) : nullptr;
    JSStringRef s = JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(units), count);
    delete[] units;
    return s;
}

std::string ScriptString::toStdString(JSStringRef s) {
    if (!s) return std::string();
    size_t length = JSStringGetLength(s);
    // An empty string returns before the character pointer is read.
    if (length == 0) return std::string();
    return utf16ToWellFormedUtf8(reinterpret_cast<const char16_t*>(JSStringGetCharactersPtr(s)), length);
}

void ScriptString::release(JSStringRef s) {
    if (s) JSStringRelease(s);
}

ScriptArrayBuilder::ScriptArrayBuilder(JSContextRef ctx) : ctx_(ctx), array_(ScriptValue::makeArray(ctx, 0, nullptr)) {}

void ScriptArrayBuilder::push(JSValueRef value) {
    // The index is the current length, which is then advanced; a null value is stored as
    // undefined.
    ScriptValue::setPropertyAtIndex(ctx_, array_, length_++, value);
}

JSObjectRef makeStringArray(JSContextRef ctx, const std::vector<std::string>& strings) {
    ScriptArrayBuilder array(ctx);
    // Each string is boxed and stored before the next is made, so earlier ones stay reachable.
    for (const std::string& s : strings) array.push(ScriptValue::makeString(ctx, s));
    return array.array();
}

// For count 2 the result is [o0, n0, o1, n1], of length 4. A null object becomes JS null, and each
// int is boxed as a number.
JSObjectRef makeObjectNumberArray(JSContextRef ctx, size_t count, ScriptObject* const* objects, const int* numbers) {
    ScriptArrayBuilder array(ctx);
    for (size_t i = 0; i < count; ++i) {
        JSObjectRef object = ScriptObject::toScript(ctx, objects[i]);
        array.push(object ? static_cast<JSValueRef>(object) : JSValueMakeNull(ctx));
        array.push(ScriptValue::makeNumber(ctx, numbers[i]));
    }
    // References are released only after every wrapper is in the array, which keeps the wrappers
    // reachable while later elements are made.
    for (size_t i = 0; i < count; ++i)
        if (objects[i]) objects[i]->releaseRef();
    return array.array();
}

}  // namespace nimbo
