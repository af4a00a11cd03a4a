#pragma once
// Short-lived views of a binding call's typed-array arguments: native code reads (or writes)
// the array's own memory without a copy. The views that also take plain JS arrays make a
// copy for them, freed when the view ends. Make them on the stack of the binding call only,
// after every other argument of the call is converted (ScriptCall says why): a view counts
// itself open in its call, and the call runs no page script while one is.
//
// A view over a resizable ArrayBuffer is refused, and so is one over shared memory unless
// the call takes it (SharedMemory), as the web's bindings refuse them: the call has a
// TypeError to throw (`refused`) and must stop. Every view of a call whose conversion threw
// (a page's valueOf) is refused too: the call has that exception to throw.
#include <cstddef>
#include <cstdint>

#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

struct ScriptCall;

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
        DataView = 10,
    };
    // What the call takes besides buffers of fixed length in memory of their own.
    enum Accepts : uint8_t { FixedBuffers = 0, SharedMemory = 1 };

    // Argument i of the call when it is a typed array, a DataView or an ArrayBuffer;
    // anything else gives an empty view.
    TypedArrayView(const ScriptCall& call, size_t i, Accepts accepts = FixedBuffers);
    // No bytes.
    TypedArrayView() = default;
    TypedArrayView(const TypedArrayView&) = delete;
    TypedArrayView& operator=(const TypedArrayView&) = delete;
    ~TypedArrayView();

    void* data = nullptr;
    size_t byteLength = 0;
    uint8_t elementKind = None;
    bool ownsCopy = false;  // data is a copy that the view frees
    bool refused = false;   // refused: the call has an exception to throw and stops

    // The kind a view of the value would have (DataView for a DataView), or None when it is
    // no typed array, DataView or ArrayBuffer; opens nothing and runs no page script.
    static uint8_t kindOf(JSContextRef ctx, JSValueRef value);

    // The engine's own test of a resizable or shared buffer is taken from a context before
    // any page script runs, so that a page cannot replace it (the script engine calls this
    // when it makes its context, and forget when it ends it).
    static void learnContext(JSContextRef ctx);
    static void forgetContext(JSContextRef ctx);

protected:
    // Opens the view in its call: from here on the call converts no object argument.
    void open(const ScriptCall& call);
    // Points the view at argument i's memory when its kind is one of the accepted ones
    // (`onlyKind`, or any with None). False when it is no such array or was refused.
    bool viewArgument(const ScriptCall& call, size_t i, uint8_t onlyKind, Accepts accepts);
    // Whether a plain-array copy may run page script now (no other view of the call open).
    static bool mayCopy(const ScriptCall& call);
    // Makes the view a copy of argument i's elements, each converted to `asKind` (Int32 or
    // Float32; NaN as 0), when the argument is a typed array of numbers of another kind (as
    // the web reads it as a sequence of numbers). False when it is none; `refused` when the
    // call must stop.
    bool copyOtherElements(const ScriptCall& call, size_t i, uint8_t asKind, Accepts accepts);

    const ScriptCall* call_ = nullptr;
};

// The same memory, for writing: what native code writes reaches the array.
struct WritableTypedArrayView : TypedArrayView {
    WritableTypedArrayView(const ScriptCall& call, size_t i, Accepts accepts = FixedBuffers);
};

// An Int32Array's memory, or an int copy of a plain array or of a typed array of another kind
// (NaN as 0, truncated). The arrays this and the two views below copy are copied only up to
// 2^24 elements; a longer one gives an empty view.
struct Int32ArrayView : TypedArrayView {
    Int32ArrayView(const ScriptCall& call, size_t i, Accepts accepts = FixedBuffers);
    const int32_t* ints() const { return static_cast<const int32_t*>(data); }
    size_t count() const { return byteLength / 4; }
};

// A Float32Array's memory, or a float copy of a plain array or of a typed array of another
// kind (NaN as 0).
struct Float32ArrayView : TypedArrayView {
    Float32ArrayView(const ScriptCall& call, size_t i, Accepts accepts = FixedBuffers);
    const float* floats() const { return static_cast<const float*>(data); }
    size_t count() const { return byteLength / 4; }
};

// A Uint8Array's or Uint8ClampedArray's memory; for a plain array a zeroed buffer of its length
// that is written back into the array, element by element, when the view ends.
struct ByteArrayView : TypedArrayView {
    ByteArrayView(const ScriptCall& call, size_t i);
    ~ByteArrayView();
    uint8_t* bytes() const { return static_cast<uint8_t*>(data); }
    JSContextRef context = nullptr;
    JSValueRef array = nullptr;
    bool isPlainArray = false;
};

}  // namespace nimbo
