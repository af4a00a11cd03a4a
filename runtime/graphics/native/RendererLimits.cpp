#include "runtime/graphics/native/RendererLimits.h"

#include <algorithm>
#include <optional>

#include "platform/foundation/Settings.h"

namespace nimbo {

namespace {

std::optional<RendererLimits>& cached() {
    static std::optional<RendererLimits> limits;
    return limits;
}

std::int32_t positive(const char* key, std::int32_t fallback) {
    long value = foundation::Settings::shared().integer(key, fallback);
    return static_cast<std::int32_t>(std::clamp<long>(value, 1, 1L << 30));
}

}  // namespace

const RendererLimits& RendererLimits::current() {
    if (!cached()) {
        RendererLimits limits;
        limits.maxParticles = positive("graphics.maxParticles", limits.maxParticles);
        limits.maxTextureSize = positive("graphics.maxTextureSize", limits.maxTextureSize);
        limits.maxCommandCount = positive("graphics.maxCommandCount", limits.maxCommandCount);
        cached() = limits;
    }
    return *cached();
}

void RendererLimits::reload() { cached().reset(); }

}  // namespace nimbo
