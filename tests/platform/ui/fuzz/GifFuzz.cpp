// Fuzzes the animated image decoder: bytes as an image server could send them, always
// read as a GIF (the header is written over the input's first bytes), decoded into every
// frame under small animation limits so that each input runs quickly.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/AnimatedImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        foundation::setLogSink([](foundation::LogLevel, std::string_view, std::string_view) {});
        auto& settings = foundation::Settings::shared();
        settings.set("images.maxAnimationFrames", 64);
        settings.set("images.maxAnimationBytes", 1 << 22);
        return true;
    }();
    (void)ready;
    std::vector<std::uint8_t> bytes(data, data + size);
    if (bytes.size() >= 6) std::memcpy(bytes.data(), "GIF89a", 6);
    std::string error;
    auto image = ui::AnimatedImage::fromData(bytes.data(), bytes.size(), 1, {}, &error);
    if (image) {
        for (const auto& frame : image->frames())
            if (frame.image->pixels().size() != image->pixels().size() || !(frame.duration > 0)) __builtin_trap();
    }
    return 0;
}
