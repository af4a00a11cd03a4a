#pragma once
// Short-lived views of JS typed arrays for binding calls: native code reads (or writes) the
// array's own memory without a copy. The views that also take plain JS arrays make a copy for
// them, freed when the view ends. Make them on the stack of the binding call only.
#include <cstddef>
#include <cstdint>

#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

struct TypedArrayView {
    // Element kinds.
    enum Kind : uint8_t {
        None = 0,
        Uint8 = 1,  // Uint8Array and Uint8ClampedArray
        Int8 = 2,
        Uint16 = 3,
        Int16 = 4,
        Uint32 = 5,
        Int32 = 6,
        Float32 = 7,
        Float64 = 8,
        ArrayBuffer = 9,
    };

    // Any typed array or ArrayBuffer; anything else gives an empty view.
    TypedArrayView(JSContextRef ctx, JSValueRef value);
    TypedArrayView() = default;
    TypedArrayView(const TypedArrayView&) = delete;
    TypedArrayView& operator=(const TypedArrayView&) = delete;
    ~TypedArrayView();

    void* data = nullptr;
    size_t byteLength = 0;
    uint8_t elementKind = None;
    bool ownsCopy = false;  // data is a copy that the view frees

protected:
    // Points the view at a typed array's memory when its kind is one of the accepted ones.
    bool viewTypedArray(JSContextRef ctx, JSValueRef value, uint8_t onlyKind);
};

// The same memory, for writing: what native code writes reaches the array.
struct WritableTypedArrayView : TypedArrayView {
    WritableTypedArrayView(JSContextRef ctx, JSValueRef value);
    JSContextRef context = nullptr;
    JSValueRef array = nullptr;
};

// An Int32Array's memory, or an int copy of a plain array (NaN as 0, truncated). The plain
// arrays of this and the two views below are copied only up to 2^24 elements; a longer one
// gives an empty view.
struct Int32ArrayView : TypedArrayView {
    Int32ArrayView(JSContextRef ctx, JSValueRef value);
    const int32_t* ints() const { return static_cast<const int32_t*>(data); }
    size_t count() const { return byteLength / 4; }
};

// A Float32Array's memory, or a float copy of a plain array (NaN as 0).
struct Float32ArrayView : TypedArrayView {
    Float32ArrayView(JSContextRef ctx, JSValueRef value);
    const float* floats() const { return static_cast<const float*>(data); }
    size_t count() const { return byteLength / 4; }
};

// A Uint8Array's or Uint8ClampedArray's memory; for a plain array a zeroed buffer of its length
// that is written back into the array, element by element, when the view ends.
struct ByteArrayView : TypedArrayView {
    ByteArrayView(JSContextRef ctx, JSValueRef value);
    ~ByteArrayView();
    uint8_t* bytes() const { return static_cast<uint8_t*>(data); }
    JSContextRef context = nullptr;
    JSValueRef array = nullptr;
    bool isPlainArray = false;
};

}  // namespace nimbo
