/*
 * Converts values between the tagged NativeValue and JavaScriptCore values, and manages what a
 * NativeValue owns. Each maker either copies its input or adopts it (flags bit 1, or adopt true),
 * and release frees or unrefs the payload by tag, then clears it. fromScript copies typed-array
 * bytes out of the script's buffer, while toScript builds engine values and passes the Borrowed
 * flag along with the bytes.
 */
#include "runtime/core/script/NativeValue.h"

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptValue.h"

namespace nimbo {

namespace {

// The engine's typed-array type of an array-like tag (0x80 to 0x88).
int engineTypeOfTag(uint8_t tag) {
    // Any other tag, including non-array tags, gives kScriptNotTypedArray, which makes toScript
    // return undefined.
    switch (tag) {
        case NativeValue::Int8Array: return kScriptInt8Array;
        case NativeValue::Uint8Array: return kScriptUint8Array;
        case NativeValue::Int16Array: return kScriptInt16Array;
        case NativeValue::Uint16Array: return kScriptUint16Array;
        case NativeValue::Int32Array: return kScriptInt32Array;
        case NativeValue::Uint32Array: return kScriptUint32Array;
        case NativeValue::Float32Array: return kScriptFloat32Array;
        case NativeValue::Float64Array: return kScriptFloat64Array;
        case NativeValue::ArrayBuffer: return kScriptArrayBuffer;
        default: return kScriptNotTypedArray;
    }
}

// The tag of an engine typed-array type (a Uint8ClampedArray reads as a Uint8Array).
uint8_t tagOfEngineType(int type) {
    switch (type) {
        case kScriptInt8Array: return NativeValue::Int8Array;
        case kScriptUint8Array:
        case kScriptUint8ClampedArray: return NativeValue::Uint8Array;
        case kScriptInt16Array: return NativeValue::Int16Array;
        case kScriptUint16Array: return NativeValue::Uint16Array;
        case kScriptInt32Array: return NativeValue::Int32Array;
        case kScriptUint32Array: return NativeValue::Uint32Array;
        case kScriptFloat32Array: return NativeValue::Float32Array;
        case kScriptFloat64Array: return NativeValue::Float64Array;
        case kScriptArrayBuffer: return NativeValue::ArrayBuffer;
        default: return 0;
    }
}

// NaN becomes 0, so no NaN reaches native code from these conversions; infinities pass through
// unchanged.
double numberOf(JSContextRef ctx, JSValueRef v) {
    double d = ScriptValue::toNumber(ctx, v);
    return std::isnan(d) ? 0 : d;
}

// An array-like value with its own copy of a JS typed array's or ArrayBuffer's bytes: the
// script may shrink, transfer or free its buffer as soon as it runs again, so the value
// never points into it.
NativeValue copiedArray(JSContextRef ctx, JSValueRef v, int engineType, uint8_t tag) {
    ScriptValue::TypedArrayData data = ScriptValue::getTypedArrayData(ctx, v, engineType);
    const size_t element = NativeValue::elementSize(tag);
    // Only whole elements are kept: with 4-byte elements a 10-byte buffer gives count 2 and copies
    // 8 bytes. The count is capped at UINT32_MAX to fit length, and a missing buffer or a zero
    // element size gives an empty value.
    const size_t count = data.data && element ? std::min<size_t>(data.byteLength / element, UINT32_MAX) : 0;
    NativeValue r = NativeValue::makeTypedArray(tag, data.data, count * element, false);
    // makeTypedArray copies the bytes but leaves length unset, so the element count is stored
    // here.
    r.length = static_cast<uint32_t>(count);
    return r;
}

NativeValue objectArrayOf(JSContextRef ctx, JSValueRef v) {
    // A non-array gives an empty owned object array rather than undefined, and so does an array of
    // length 0.
    if (!ScriptValue::isArray(ctx, v)) return NativeValue::makeObjectArray(nullptr, 0, true);
    JSObjectRef array = const_cast<JSObjectRef>(v);
    makeInternedNames();
    uint32_t count = ScriptValue::toUInt(ctx, ScriptValue::getProperty(ctx, array, internedName(kNameLength)));
    if (count == 0) return NativeValue::makeObjectArray(nullptr, 0, true);
    // Each element is stored as fromScript returns it and the block is adopted, so release later
    // drops one reference per non-null element and frees the block.
    auto** objects = static_cast<ScriptObject**>(std::malloc(sizeof(ScriptObject*) * count));
    for (uint32_t i = 0; i < count; ++i)
        objects[i] = ScriptObject::fromScript(ctx, ScriptValue::getPropertyAtIndex(ctx, array, i));
    return NativeValue::makeObjectArray(objects, count, true);
}

}  // namespace

// Bytes per element of an array-like tag. Any other tag gives 0, which makes byteLength 0.
size_t NativeValue::elementSize(uint8_t tag) {
    switch (tag) {
        case Int8Array:
        case Uint8Array:
        case ArrayBuffer: return 1;
        case Int16Array:
        case Uint16Array: return 2;
        case Int32Array:
        case Uint32Array:
        case Float32Array: return 4;
        case Float64Array: return 8;
        default: return 0;
    }
}

NativeValue NativeValue::makeString(const char* text, int flags) {
    if (!text) return null();
    // Bit 1 adopts the caller's NUL-terminated buffer. release later frees it with free, so it has
    // to come from malloc.
    if (flags & 1) {
        NativeValue r = make(String);
        r.payload.string = const_cast<char*>(text);
        r.length = static_cast<uint32_t>(std::strlen(text));
        return r;
    }
    return makeString(text, std::strlen(text), 0);
}

NativeValue NativeValue::makeString(const char* bytes, size_t length, int flags) {
    if (!bytes) return null();
    NativeValue r = make(String);
    if (flags & 1) {
        r.payload.string = const_cast<char*>(bytes);
    } else {
        // The copy gets a NUL terminator so payload.string reads as a C string, while length still
        // counts only the given bytes.
        char* copy = static_cast<char*>(std::malloc(length + 1));
        std::memcpy(copy, bytes, length);
        copy[length] = '\0';
        r.payload.string = copy;
    }
    r.length = static_cast<uint32_t>(length);
    return r;
}

NativeValue NativeValue::makeObject(ScriptObject* object, int flags) {
    NativeValue r = make(Object);
    r.payload.object = object;
    // Bit 1 adopts a reference the caller already holds; otherwise one is added here, to be
    // dropped by release.
    if (object && !(flags & 1)) object->addRef();
    return r;
}

NativeValue NativeValue::makeObjectArray(ScriptObject* const* objects, uint32_t count, bool adopt) {
    NativeValue r = make(ObjectArray);
    r.flags = Allocated;
    r.length = count;
    // An empty list keeps no block, and an adopted block is freed at once.
    if (count == 0) {
        if (adopt && objects) std::free(const_cast<ScriptObject**>(objects));
        return r;
    }
    // Adopted elements keep the references the caller gave them, whereas the copy below adds one
    // per non-null element. Either way, release drops one reference per element.
    if (adopt) {
        r.payload.objects = const_cast<ScriptObject**>(objects);
        return r;
    }
    auto** block = static_cast<ScriptObject**>(std::malloc(sizeof(ScriptObject*) * count));
    for (uint32_t i = 0; i < count; ++i) {
        block[i] = objects[i];
        if (block[i]) block[i]->addRef();
    }
    r.payload.objects = block;
    return r;
}

NativeValue NativeValue::makeTypedArray(uint8_t tag, void* bytes, size_t byteSize, bool adopt) {
    NativeValue r = make(tag);
    r.flags = Allocated;
    // With zero bytes, an adopted buffer is freed and the value keeps no bytes.
    if (byteSize == 0) {
        if (adopt && bytes) std::free(bytes);
        return r;
    }
    if (adopt) {
        r.payload.bytes = bytes;
    } else {
        r.payload.bytes = std::malloc(byteSize);
        // A null source with a nonzero size leaves the new block unfilled. length is not set here;
        // copiedArray sets it afterwards.
        if (bytes) std::memcpy(r.payload.bytes, bytes, byteSize);
    }
    return r;
}

NativeValue NativeValue::makeBorrowed(uint8_t tag, void* bytes, uint32_t elements) {
    NativeValue r = make(tag);
    r.flags = Borrowed;
    r.payload.bytes = bytes;
    // A null pointer gives length 0 whatever elements says. Borrowed keeps release from freeing
    // the bytes.
    r.length = bytes ? elements : 0;
    return r;
}

void NativeValue::release(NativeValue& value) {
    if (value.tag == Undefined || !value.payload.bytes) return;
    switch (value.tag) {
        case String:
            // Strings are freed whatever their flags, since both makeString paths leave a buffer
            // that the value owns.
            std::free(value.payload.string);
            break;
        case Object:
            value.payload.object->releaseRef();
            break;
        case ObjectArray:
            // Element references are released even for a Borrowed list; only the block itself is
            // left to its owner.
            for (uint32_t i = 0; i < value.length; ++i)
                if (value.payload.objects[i]) value.payload.objects[i]->releaseRef();
            if (!(value.flags & Borrowed)) std::free(value.payload.objects);
            break;
        default:
            // Borrowed bytes stay with their owner; other array-like bytes were either malloc'd by
            // makeTypedArray or adopted by it.
            if (value.isTypedArray() && !(value.flags & Borrowed)) std::free(value.payload.bytes);
            break;
    }
    // Clearing the payload makes a second release of the same value return early at the null
    // check.
    value.payload.bytes = nullptr;
    value.length = 0;
}

double NativeValue::toNumber(const NativeValue& value) {
    switch (value.tag) {
        case String:
            // strtod reads a leading number and gives 0 when there is none, so "12px" gives 12 and
            // "px" gives 0.
            return value.payload.string ? std::strtod(value.payload.string, nullptr) : 0;
        case Number:
            return value.payload.number;
        default:
            return 0;
    }
}

std::string NativeValue::toString(const NativeValue& value) {
    switch (value.tag) {
        case Undefined:
            return "undefined";
        case Number: {
            // %lf prints fixed notation with six decimals, so 1.5 gives "1.500000", and 1e300
            // prints over 300 digits, which the buffer holds.
            char buf[352];
            std::snprintf(buf, sizeof buf, "%lf", value.payload.number);
            return buf;
        }
        case Bool:
            return value.payload.boolean ? "true" : "false";
        case String:
            // The string is built from length rather than the terminator, so embedded NUL bytes
            // survive.
            return value.payload.string ? std::string(value.payload.string, value.length) : std::string();
        case Object:
            return value.payload.object ? "[Object]" : "null";
        default:
            return std::string();
    }
}

size_t NativeValue::byteLength(const NativeValue& value) {
    if (!value.isTypedArray()) return 0;
    return elementSize(value.tag) * value.length;
}

bool NativeValue::toBool(const NativeValue& value) {
    switch (value.tag) {
        case Bool:
            return value.payload.boolean != 0;
        case Object:
            return value.payload.object != nullptr;
        case Number:
            // As in script, 0 and NaN are false. Other tags are true only when they are array-like
            // with at least one element.
            return value.payload.number != 0 && !std::isnan(value.payload.number);
        default:
            return value.isArrayLike() && value.length > 0;
    }
}

JSValueRef NativeValue::toScript(JSContextRef ctx, const NativeValue& value) {
    switch (value.tag) {
        case Number:
            return ScriptValue::makeNumber(ctx, value.payload.number);
        case Bool:
            return ScriptValue::makeBool(ctx, value.payload.boolean != 0);
        case String:
            return ScriptValue::makeString(ctx, value.payload.string, value.length);
        case Object: {
            // A null object, or one for which no script object comes back, becomes null.
            if (!value.payload.object) return ScriptValue::null(ctx);
            JSObjectRef object = ScriptObject::toScript(ctx, value.payload.object);
            return object ? static_cast<JSValueRef>(object) : ScriptValue::null(ctx);
        }
        case Name: {
            JSStringRef name = internedName(static_cast<unsigned>(value.payload.nameIndex));
            return name ? JSValueMakeString(ctx, name) : ScriptValue::undefined(ctx);
        }
        case Raw:
            return value.payload.raw ? value.payload.raw : ScriptValue::undefined(ctx);
        case ObjectArray: {
            ScriptArrayBuilder array(ctx);
            for (uint32_t i = 0; i < value.length; ++i) {
                // Null elements, or a null block, become null entries, so the script array keeps
                // the value's length.
                ScriptObject* element = value.payload.objects ? value.payload.objects[i] : nullptr;
                JSObjectRef object = element ? ScriptObject::toScript(ctx, element) : nullptr;
                array.push(object ? static_cast<JSValueRef>(object) : ScriptValue::null(ctx));
            }
            return array.array() ? static_cast<JSValueRef>(array.array()) : ScriptValue::undefined(ctx);
        }
        default:
            break;
    }
    if (value.isTypedArray()) {
        int type = engineTypeOfTag(value.tag);
        if (type != kScriptNotTypedArray) {
            // A tag without an engine type, or a failed make, falls through to undefined.
            JSObjectRef array = ScriptValue::makeTypedArray(ctx, type, value.payload.bytes, byteLength(value),
                                                            (value.flags & Borrowed) != 0);
            if (array) return array;
        }
    }
    return ScriptValue::undefined(ctx);
}

NativeValue NativeValue::fromScript(JSContextRef ctx, JSValueRef v) {
    if (!v) return undefined();
    switch (ScriptValue::typeOf(ctx, v)) {
        case ScriptValue::Null:
            return null();
        case ScriptValue::Boolean:
            return makeBool(ScriptValue::toBool(ctx, v));
        case ScriptValue::Number:
            return makeNumber(numberOf(ctx, v));
        case ScriptValue::String:
            return makeString(ScriptValue::toStdString(ctx, v));
        case ScriptValue::Object: {
            // Typed arrays and ArrayBuffers are copied by value. Any other object becomes an
            // object value that takes fromScript's result without adding a reference.
            int type = ScriptValue::typedArrayType(ctx, v);
            if (type != kScriptNotTypedArray) return copiedArray(ctx, v, type, tagOfEngineType(type));
            return makeObject(ScriptObject::fromScript(ctx, v), 1);
        }
        default:
            return undefined();
    }
}

// Coerces the value to the kind the native side expects. Kind 0 uses the value's own type, Number
// and Bool coerce as the script does, and Raw keeps the engine value itself.
NativeValue NativeValue::fromScriptAs(uint8_t kind, JSContextRef ctx, JSValueRef v) {
    switch (kind) {
        case 0:
            return fromScript(ctx, v);
        case Number:
            return makeNumber(numberOf(ctx, v));
        case Bool:
            return makeBool(ScriptValue::toBool(ctx, v));
        case String:
            // No value at all (a failed call) reads as the empty string.
            return v ? makeString(ScriptValue::toStdString(ctx, v)) : makeString("", size_t(0));
        case Object:
            return makeObject(ScriptObject::fromScript(ctx, v), 1);
        case Raw:
            return makeRaw(v);
        case ObjectArray:
            return objectArrayOf(ctx, v);
        default:
            break;
    }
    // An array kind accepts only a script array of exactly that tag, with Uint8ClampedArray
    // counting as Uint8Array. Anything else gives an empty value of that kind, not undefined.
    if (kind >= Int8Array && kind <= ArrayBuffer) {
        int type = ScriptValue::typedArrayType(ctx, v);
        if (type != kScriptNotTypedArray && tagOfEngineType(type) == kind) return copiedArray(ctx, v, type, kind);
        return makeTypedArray(kind, nullptr, 0, false);
    }
    return undefined();
}

NativeValue NativeValue::fromScript(const ScriptValue& value) { return fromScript(value.context, value.value); }

NativeValue NativeValue::fromScriptAs(uint8_t kind, const ScriptValue& value) {
    return fromScriptAs(kind, value.context, value.value);
}

}  // namespace nimbo
