#pragma once
// NativeValue: the small tagged value that crosses between native code and JavaScript.
// It is copied by value and owns what it holds explicitly; nothing releases it implicitly,
// call NativeValue::release when done.
#include <cstdint>
#include <string>

#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

class ScriptObject;
struct ScriptValue;

struct NativeValue {
    enum Tag : uint8_t {
        Undefined = 1,
        Number = 2,
        Bool = 3,
        String = 4,
        Object = 5,  // a ScriptObject pointer; null stands for the JS null
        Name = 6,    // an interned-name index
        Raw = 9,     // a JS value, not protected from garbage collection
        ObjectArray = 0x70,
        Int8Array = 0x80,
        Uint8Array = 0x81,  // a Uint8ClampedArray from JavaScript becomes this too
        Int16Array = 0x82,
        Uint16Array = 0x83,
        Int32Array = 0x84,
        Uint32Array = 0x85,
        Float32Array = 0x86,
        Float64Array = 0x87,
        ArrayBuffer = 0x88,
    };
    enum Flags : uint8_t {
        Allocated = 0x01,  // the block was allocated for this value
        Borrowed = 0x02,   // the bytes belong to someone else and are never freed here
    };

    union Payload {
        double number;
        uint64_t boolean;
        char* string;
        ScriptObject* object;
        uint64_t nameIndex;
        JSValueRef raw;
        ScriptObject** objects;
        void* bytes;
    } payload;
    uint32_t length;  // string bytes; array elements; ArrayBuffer bytes
    uint8_t tag;
    uint8_t flags;

    bool isArrayLike() const { return (tag & 0x80) != 0 || tag == ObjectArray; }
    bool isTypedArray() const { return (tag & 0x80) != 0; }

    static NativeValue undefined() { return make(Undefined); }
    static NativeValue makeNumber(double v) { NativeValue r = make(Number); r.payload.number = v; return r; }
    static NativeValue makeBool(bool v) { NativeValue r = make(Bool); r.payload.boolean = v ? 1 : 0; return r; }
    static NativeValue makeName(unsigned index) { NativeValue r = make(Name); r.payload.nameIndex = index; return r; }
    static NativeValue makeRaw(JSValueRef v) { NativeValue r = make(Raw); r.payload.raw = v; return r; }
    static NativeValue null() { return make(Object); }

    // A copy of the text; flags 1 adopts the caller's malloc'ed block instead. Null text gives null.
    static NativeValue makeString(const char* text, int flags = 0);
    static NativeValue makeString(const char* bytes, size_t length, int flags = 0);
    static NativeValue makeString(const std::string& text) { return makeString(text.data(), text.size()); }
    // Takes a new reference, or with flags 1 the caller's reference.
    static NativeValue makeObject(ScriptObject* object, int flags = 0);
    static NativeValue makeObjectArray(ScriptObject* const* objects, uint32_t count, bool adopt);
    // Copies the bytes (or adopts a malloc'ed block); the caller sets `length` to the element count.
    static NativeValue makeTypedArray(uint8_t tag, void* bytes, size_t byteSize, bool adopt);
    // A typed-array value over memory that someone else owns and keeps alive.
    static NativeValue makeBorrowed(uint8_t tag, void* bytes, uint32_t elements);

    static void release(NativeValue& value);
    static double toNumber(const NativeValue& value);
    static std::string toString(const NativeValue& value);
    static size_t byteLength(const NativeValue& value);
    static bool toBool(const NativeValue& value);

    static JSValueRef toScript(JSContextRef ctx, const NativeValue& value);
    static NativeValue fromScript(JSContextRef ctx, JSValueRef value);
    // kind is 0 (natural kind) or a tag.
    static NativeValue fromScriptAs(uint8_t kind, JSContextRef ctx, JSValueRef value);
    static NativeValue fromScript(const ScriptValue& value);
    static NativeValue fromScriptAs(uint8_t kind, const ScriptValue& value);

    // Element size of a typed-array tag (1 for an ArrayBuffer, 0 for other tags).
    static size_t elementSize(uint8_t tag);

private:
    static NativeValue make(uint8_t tag) {
        NativeValue r;
        r.payload.bytes = nullptr;
        r.length = 0;
        r.tag = tag;
        r.flags = 0;
        return r;
    }
};

static_assert(sizeof(NativeValue) == 16, "NativeValue stays two words");

}  // namespace nimbo
