#pragma once
// All randomness in the program goes through the current random source: the system's
// (unpredictable) one, or a seeded one that a test installs to get repeatable numbers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace foundation {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint32_t next32() = 0;
    virtual void fill(void* bytes, std::size_t length);

    // The source in force for the process (the system source unless a test installed another).
    static std::shared_ptr<RandomSource> current();
    static void install(std::shared_ptr<RandomSource> source);  // null restores the system source
};

// The operating system's random bytes.
class SystemRandomSource final : public RandomSource {
public:
    std::uint32_t next32() override;
    void fill(void* bytes, std::size_t length) override;
};

// A repeatable sequence from a seed.
class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(std::uint64_t seed) : state_(seed) {}
    std::uint32_t next32() override;

private:
    std::mutex mutex_;
    std::uint64_t state_;
};

// A 32-bit random number from the current source.
std::uint32_t random32();
// A uniform number below `bound` (0 when bound is 0), without modulo bias.
std::uint32_t randomUniform(std::uint32_t bound);

// A new random (version 4) UUID in the canonical upper-case form:
// 8-4-4-4-12 hex digits, 36 characters.
std::string uuidString();

}  // namespace foundation
