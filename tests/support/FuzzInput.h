#pragma once
// Reads a fuzzer's input as a sequence of small decisions: bytes, integers from a range or
// raw, floats, picks from a table of meaningful values (or now and then any value), and
// byte strings. Reading past the end gives zeros, so every input is a complete sequence.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace testsupport {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool done() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool flag() { return (byte() & 1) != 0; }
    std::uint32_t word() {
        std::uint32_t w = 0;
        for (int k = 0; k < 4; ++k) w = (w << 8) | byte();
        return w;
    }
    // An integer in [lo, hi] most of the time; a raw 32-bit value when the next byte says so,
    // so that extreme values reach the code under test too.
    std::int32_t range(std::int32_t lo, std::int32_t hi) {
        std::uint8_t choice = byte();
        if (choice >= 0xF0) return static_cast<std::int32_t>(word());
        std::uint32_t span = static_cast<std::uint32_t>(hi - lo) + 1;
        return lo + static_cast<std::int32_t>(((static_cast<std::uint32_t>(choice) << 8) | byte()) % span);
    }
    float number() {
        std::uint8_t choice = byte();
        if (choice >= 0xF0) {
            std::uint32_t bits = word();
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        return static_cast<float>(static_cast<std::int8_t>(byte())) / 8.0f;
    }
    // One of the values, or (when the next byte says so) any 32-bit value.
    std::uint32_t pick(std::initializer_list<std::uint32_t> values) {
        std::uint8_t choice = byte();
        if (choice >= 0xF8) return word();
        return *(values.begin() + choice % values.size());
    }
    std::vector<std::uint8_t> bytes(std::size_t most) {
        std::size_t n = byte();
        n = (n << 8 | byte()) % (most + 1);
        std::vector<std::uint8_t> out(n);
        for (auto& b : out) b = byte();
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace testsupport
