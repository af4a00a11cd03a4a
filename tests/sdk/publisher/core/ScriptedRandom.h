#pragma once
// A random source that hands out the numbers it was given, then zeros, so a test knows
// every nonce the code draws.
#include <cstdint>
#include <deque>
#include <utility>

#include "platform/foundation/Random.h"

namespace publishertest {

class ScriptedRandom : public foundation::RandomSource {
public:
    explicit ScriptedRandom(std::deque<std::uint32_t> values) : values_(std::move(values)) {}
    std::uint32_t next32() override {
        if (values_.empty()) return 0;
        std::uint32_t v = values_.front();
        values_.pop_front();
        return v;
    }

private:
    std::deque<std::uint32_t> values_;
};

}  // namespace publishertest
