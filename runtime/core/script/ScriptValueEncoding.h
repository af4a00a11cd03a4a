#pragma once
// Numbers, booleans, null and undefined are immediate values in the engine's 64-bit value
// encoding, so they can be boxed and unboxed without engine calls (each of which takes the
// engine's lock). The encoding is learned and verified when the engine starts; until then, or
// when the engine encodes differently, every helper answers "unknown" and callers use the
// engine's calls.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

struct ScriptValueEncoding {
    bool known = false;
    uint32_t int32Tag = 0;   // upper 32 bits of an int32
    uint64_t doubleOffset = 0;

    static ScriptValueEncoding& current() {
        static ScriptValueEncoding encoding;
        return encoding;
    }
    // Learns the encoding from the engine and checks it on sample values.
    static void learn(JSContextRef ctx);

    static uint64_t bitsOf(JSValueRef v) { return reinterpret_cast<uintptr_t>(v); }
    static JSValueRef valueOf(uint64_t bits) { return reinterpret_cast<JSValueRef>(static_cast<uintptr_t>(bits)); }

    bool isNumber(uint64_t bits) const { return ((bits >> 32) & int32Tag) != 0; }
    bool isImmediate(uint64_t bits) const { return bits < 16; }
    // Neither a number nor an immediate: a string, object or other engine cell.
    bool isCell(uint64_t bits) const { return !isNumber(bits) && !isImmediate(bits); }

    double decodeNumber(uint64_t bits) const {
        if ((bits >> 32) == int32Tag) return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(bits)));
        uint64_t raw = bits - doubleOffset;
        double d;
        std::memcpy(&d, &raw, sizeof d);
        return d;
    }
    uint64_t encodeNumber(double x) const {
        if (x >= -2147483648.0 && x <= 2147483647.0) {
            int32_t i = static_cast<int32_t>(x);
            if (static_cast<double>(i) == x && !(i == 0 && std::signbit(x)))
                return (static_cast<uint64_t>(int32Tag) << 32) | static_cast<uint32_t>(i);
        }
        if (std::isnan(x)) x = std::numeric_limits<double>::quiet_NaN();
        uint64_t raw;
        std::memcpy(&raw, &x, sizeof raw);
        return raw + doubleOffset;
    }
    static constexpr uint64_t kFalse = 6, kTrue = 7, kNull = 2, kUndefined = 10;
    // The reading of an immediate: 1 true, 0 any other.
    static bool immediateTruth(uint64_t bits) { return bits == kTrue; }
    static bool immediateIsNull(uint64_t bits) { return bits == 0 || bits == kNull; }
    static bool immediateIsBool(uint64_t bits) { return bits == kFalse || bits == kTrue; }
};

}  // namespace nimbo
