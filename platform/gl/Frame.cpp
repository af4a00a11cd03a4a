/*
 * Reads single pixels out of a frame, and holds the process's screen sink in one slot behind a
 * mutex. Setting and reading both lock, so a reader gets either the old sink or the new one, and
 * its shared_ptr keeps that sink alive after a replacement.
 */
#include "platform/gl/Frame.h"

#include <mutex>

namespace gl {

std::uint32_t Frame::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    if (at + 3 >= rgba.size()) return 0;
    return (std::uint32_t(rgba[at]) << 24) | (std::uint32_t(rgba[at + 1]) << 16) |
           (std::uint32_t(rgba[at + 2]) << 8) | std::uint32_t(rgba[at + 3]);
}

namespace {
std::mutex& screenMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<FrameSink>& screenSlot() {
    static std::shared_ptr<FrameSink> sink;
    return sink;
}
}  // namespace

void setScreenFrameSink(std::shared_ptr<FrameSink> sink) {
    std::lock_guard<std::mutex> lock(screenMutex());
    screenSlot() = std::move(sink);
}

std::shared_ptr<FrameSink> screenFrameSink() {
    std::lock_guard<std::mutex> lock(screenMutex());
    return screenSlot();
}

}  // namespace gl
