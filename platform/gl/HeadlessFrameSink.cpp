/*
 * Keeps each presented frame for a headless screen. presentFrame copies it into last_ and numbers
 * it under the mutex, uses up one waiting capture when it carried pixels, then writes a PNG and
 * calls the observer outside the lock. wantsPixels and wantsFrame read the capture count, so a
 * WhenAsked sink has pixels read back only while a capture waits or a folder is set.
 */
#include "platform/gl/HeadlessFrameSink.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

#include "platform/foundation/Log.h"

namespace gl {

bool HeadlessFrameSink::wantsPixels() const {
    // pngFolder_ and pixels_ change only in the constructor, so they are read without the lock.
    if (pixels_ == Pixels::EveryFrame || !pngFolder_.empty()) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    return captures_ > 0;
}

bool HeadlessFrameSink::wantsFrame() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return captures_ > 0;
}

void HeadlessFrameSink::capture(int frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Takes the larger count instead of adding: capture(3) while 2 wait leaves 3.
    if (frames > captures_) captures_ = frames;
}

void HeadlessFrameSink::presentFrame(const Frame& frame) {
    std::uint64_t count;
    // A present that read nothing back brings its size and index with empty rgba; it uses up no
    // capture, and last_ then holds no pixels.
    bool hasPixels = frame.rgba.size() >= static_cast<std::size_t>(frame.width) * frame.height * 4 && !frame.empty();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (hasPixels && captures_ > 0) --captures_;
        last_.width = frame.width;
        last_.height = frame.height;
        last_.index = frame.index;
        last_.rgba.assign(frame.rgba.begin(), frame.rgba.end());
        // The number is taken under the lock, so the third present writes frame-000003.png and
        // hands the observer 3.
        count = ++count_;
    }
    if (!pngFolder_.empty() && hasPixels) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(count));
        std::error_code ec;
        // A folder that cannot be made is not reported here; writePNG then logs the failed open.
        std::filesystem::create_directories(pngFolder_, ec);
        writePNG((std::filesystem::path(pngFolder_) / name).string(), frame);
    }
    if (observer_) observer_(frame, count);
}

Frame HeadlessFrameSink::lastFrame() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
}

std::uint64_t HeadlessFrameSink::frameCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

bool HeadlessFrameSink::writeLastFrame(const std::string& path) const {
    Frame frame = lastFrame();
    if (frame.empty()) return false;
    return writePNG(path, frame);
}

bool writePNG(const std::string& path, const Frame& frame) {
    if (frame.empty() || frame.rgba.size() < static_cast<std::size_t>(frame.width) * frame.height * 4) {
        foundation::log(foundation::LogLevel::Error, "gl", "writePNG: no pixels to write");
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        foundation::logf(foundation::LogLevel::Error, "gl", "writePNG: cannot open %s", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    // libpng jumps back here on a write error, and both structs and the file are released.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        foundation::logf(foundation::LogLevel::Error, "gl", "writePNG: failed writing %s", path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y) {
        png_write_row(png, const_cast<png_bytep>(frame.rgba.data() + static_cast<std::size_t>(y) * frame.width * 4));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose flushes buffered bytes, so its failure counts as a failed write.
    bool ok = std::fclose(file) == 0;
    if (!ok) foundation::logf(foundation::LogLevel::Error, "gl", "writePNG: failed closing %s", path.c_str());
    return ok;
}

}  // namespace gl
