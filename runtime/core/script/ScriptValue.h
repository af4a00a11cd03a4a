#pragma once
// ScriptValue: a JavaScript value with the context it lives in, and the helpers through which
// bindings read their arguments and build their results. Nothing here throws into native code:
// an engine exception goes to the caller's out pointer when one is given, else it is printed
// to the standard output, and the helper returns its neutral result (none, 0, "").
// A JS value is safe only while the engine keeps it alive (on the stack of the current call,
// or protected).
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

class ScriptObject;

// The engine's typed-array kinds, in its own numbering.
enum ScriptTypedArrayType : int {
    kScriptInt8Array = 0,
    kScriptInt16Array = 1,
    kScriptInt32Array = 2,
    kScriptUint8Array = 3,
    kScriptUint8ClampedArray = 4,
    kScriptUint16Array = 5,
    kScriptUint32Array = 6,
    kScriptFloat32Array = 7,
    kScriptFloat64Array = 8,
    kScriptArrayBuffer = 9,
    kScriptNotTypedArray = 10,
};

// One native function of a table handed to ScriptValue::defineFunctions or ScriptClass.
struct ScriptFunctionEntry {
    const char* name;
    JSObjectCallAsFunctionCallback callback;
    unsigned attributes = 0;
};

struct ScriptValue {
    JSContextRef context = nullptr;
    JSValueRef value = nullptr;

    // The engine's type: 0 undefined, 1 null, 2 boolean, 3 number, 4 string, 5 object
    // (6 symbol, 7 bigint).
    enum Type { Undefined = 0, Null = 1, Boolean = 2, Number = 3, String = 4, Object = 5 };
    static int typeOf(JSContextRef ctx, JSValueRef v);
    static bool isObject(JSContextRef ctx, JSValueRef v);
    static bool isArray(JSContextRef ctx, JSValueRef v);
    static bool isFunction(JSContextRef ctx, JSValueRef v);
    static ScriptValue asObject(JSContextRef ctx, JSValueRef v);

    static JSValueRef undefined(JSContextRef ctx);
    static JSValueRef null(JSContextRef ctx);
    static JSValueRef makeBool(JSContextRef ctx, bool b);
    static JSValueRef makeNumber(JSContextRef ctx, double x);
    static JSValueRef makeString(JSContextRef ctx, const char* bytes, size_t length);
    static JSValueRef makeString(JSContextRef ctx, const std::string& s) { return makeString(ctx, s.data(), s.size()); }
    static JSObjectRef makeObject(JSContextRef ctx);
    // A JS array of the values; an exception is printed. The values must be ones the
    // collector sees until the call (on the stack, or protected): values gathered in native
    // memory as they were made go through ScriptArrayBuilder instead.
    static JSObjectRef makeArray(JSContextRef ctx, size_t count, const JSValueRef* values);

    static bool toBool(JSContextRef ctx, JSValueRef v);
    // undefined and null give 0; strings and objects can give NaN.
    static double toNumber(JSContextRef ctx, JSValueRef v, JSValueRef* exception = nullptr);
    // toNumber as the web's 32-bit integers read it: truncated toward zero and taken modulo
    // 2^32 (NaN and the infinities as 0), signed or unsigned.
    static int32_t toInt(JSContextRef ctx, JSValueRef v);
    static uint32_t toUInt(JSContextRef ctx, JSValueRef v);
    // The web's reading of a number as an unsigned 32-bit integer (ToUint32).
    static uint32_t uint32Of(double d);
    // The engine's string of the value, retained (the caller releases it).
    static JSStringRef toStringCopy(JSContextRef ctx, JSValueRef v, JSValueRef* exception = nullptr);
    static std::string toStdString(JSContextRef ctx, JSValueRef v);
    // toStdString, with a missing value (an absent argument) as "undefined".
    static std::string stringOf(JSContextRef ctx, JSValueRef v);
    static std::string toJSON(JSContextRef ctx, JSValueRef v, JSValueRef* exception = nullptr);

    static JSValueRef getProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name);
    static JSValueRef getProperty(JSContextRef ctx, JSObjectRef object, const char* name);
    static void setProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef v);
    static void setProperty(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef v);
    static JSValueRef getPropertyAtIndex(JSContextRef ctx, JSObjectRef object, unsigned index);
    static void setPropertyAtIndex(JSContextRef ctx, JSObjectRef object, unsigned index, JSValueRef v);

    static ScriptValue callAsFunction(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject,
                                      size_t argc, const JSValueRef* argv, JSValueRef* exception = nullptr);

    static int typedArrayType(JSContextRef ctx, JSValueRef v);
    // A typed array (or ArrayBuffer for kScriptArrayBuffer) over the bytes: borrowed wraps them
    // without a copy (their owner keeps them alive while JavaScript can reach the array),
    // otherwise the bytes are copied into a block that the array frees when collected.
    static JSObjectRef makeTypedArray(JSContextRef ctx, int type, void* bytes, size_t size, bool borrowed);
    struct TypedArrayData {
        void* data = nullptr;
        size_t byteLength = 0;
        bool ownsCopy = false;
    };
    static TypedArrayData getTypedArrayData(JSContextRef ctx, JSValueRef v, int type);

    // object[name] = a native function, for each entry.
    static void defineFunctions(JSContextRef ctx, JSObjectRef object, const ScriptFunctionEntry* table,
                                size_t count);
};

struct ScriptString {
    // An engine string from UTF-8 bytes (length -1: up to a NUL). The caller releases it.
    static JSStringRef fromUtf8(const char* bytes, long length = -1);
    // The string's UTF-8, every unpaired surrogate as U+FFFD, as the web hands a page's text on
    // (to a socket, a request, a file): no character is silently lost.
    static std::string toStdString(JSStringRef s);
    static void release(JSStringRef s);
};

// A JS array built one element at a time: each value goes into the array as soon as it is
// made, so the elements made before stay reachable while the next one is made. (A value kept
// only in native memory, a std::vector's say, is not seen by the collector: the allocation of
// a later element may run a collection that frees it.) The builder lives on the stack, where
// the collector finds its array.
class ScriptArrayBuilder {
public:
    explicit ScriptArrayBuilder(JSContextRef ctx);
    ScriptArrayBuilder(const ScriptArrayBuilder&) = delete;
    ScriptArrayBuilder& operator=(const ScriptArrayBuilder&) = delete;
    // Appends the value (undefined for none).
    void push(JSValueRef value);
    JSObjectRef array() const { return array_; }
    unsigned length() const { return length_; }

private:
    JSContextRef ctx_;
    JSObjectRef array_;
    unsigned length_ = 0;
};

// A JS array of JS strings.
JSObjectRef makeStringArray(JSContextRef ctx, const std::vector<std::string>& strings);
// A flat JS array [object0, number0, object1, number1, ...]; takes over one reference of each
// non-null object.
JSObjectRef makeObjectNumberArray(JSContextRef ctx, size_t count, ScriptObject* const* objects,
                                  const int* numbers);

}  // namespace nimbo
