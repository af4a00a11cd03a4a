/*
 * Hands out random numbers from one process-wide source: an installed one if present, otherwise a
 * lazily created system source, chosen under a mutex. The base fill cuts next32 words into bytes,
 * the system source reads the kernel through getrandom, and the seeded source runs splitmix64
 * under its own lock. random32, randomUniform and uuidString all draw from current().
 */
#include "platform/foundation/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

#include "platform/foundation/Md5.h"

namespace foundation {

namespace {

std::mutex& sourceMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<RandomSource>& installed() {
    static std::shared_ptr<RandomSource> source;
    return source;
}

const std::shared_ptr<RandomSource>& systemSource() {
    static const std::shared_ptr<RandomSource> source = std::make_shared<SystemRandomSource>();
    return source;
}

}  // namespace

void RandomSource::fill(void* bytes, std::size_t length) {
    auto* out = static_cast<std::uint8_t*>(bytes);
    while (length > 0) {
        std::uint32_t v = next32();
        // The last word may be cut short: 6 bytes take two words, copying 4 bytes and then 2.
        std::size_t n = length < 4 ? length : 4;
        std::memcpy(out, &v, n);
        out += n;
        length -= n;
    }
}

std::shared_ptr<RandomSource> RandomSource::current() {
    std::lock_guard<std::mutex> lock(sourceMutex());
    // Returns a copy of the pointer, so a concurrent install cannot destroy the source the caller
    // is using.
    return installed() ? installed() : systemSource();
}

void RandomSource::install(std::shared_ptr<RandomSource> source) {
    std::lock_guard<std::mutex> lock(sourceMutex());
    installed() = std::move(source);
}

std::uint32_t SystemRandomSource::next32() {
    std::uint32_t v = 0;
    fill(&v, sizeof v);
    return v;
}

void SystemRandomSource::fill(void* bytes, std::size_t length) {
    auto* out = static_cast<std::uint8_t*>(bytes);
    while (length > 0) {
        // getrandom may return fewer bytes than asked for, so the loop continues from where it
        // stopped.
        ssize_t n = ::getrandom(out, length, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // No kernel source: fall back to the library's device.
            static std::random_device device;
            for (; length > 0; --length) *out++ = static_cast<std::uint8_t>(device());
            return;
        }
        out += n;
        length -= static_cast<std::size_t>(n);
    }
}

std::uint32_t SeededRandomSource::next32() {
    std::lock_guard<std::mutex> lock(mutex_);
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

std::uint32_t random32() { return RandomSource::current()->next32(); }

std::uint32_t randomUniform(std::uint32_t bound) {
    if (bound < 2) return 0;
    // Reject the values of the last incomplete run of `bound`.
    std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;
    while (true) {
        std::uint32_t v = random32();
        if (v >= threshold) return v % bound;
    }
}

std::string uuidString() {
    std::uint8_t b[16];
    RandomSource::current()->fill(b, sizeof b);
    // Sets the version nibble to 4 and the top variant bits to 10.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    std::string hex = hexString(b, sizeof b, true);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

}  // namespace foundation
