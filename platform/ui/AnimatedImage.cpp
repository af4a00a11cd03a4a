#include "platform/ui/AnimatedImage.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "platform/foundation/Log.h"
#include "platform/ui/ImageLimits.h"

namespace ui {

namespace {

constexpr double kDefaultFrameDuration = 0.1;

// Decodes one image's LZW code stream into colour indices: `out` (one byte a pixel) fills
// from the start until it is full, the end code comes, the data ends or a code names no
// entry; pixels it never reaches keep their value. Codes grow from minCodeSize + 1 bits to
// 12; a full table stays as it is until the next clear code.
void decodeLzw(const std::vector<std::uint8_t>& data, int minCodeSize, std::vector<std::uint8_t>& out) {
    constexpr int kMaxCodes = 4096;
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    std::array<std::uint16_t, kMaxCodes> prefix{};
    std::array<std::uint8_t, kMaxCodes> suffix{};
    std::array<std::uint8_t, kMaxCodes> firstByte{};
    std::array<std::uint16_t, kMaxCodes> length{};
    for (int i = 0; i < clearCode; ++i) {
        suffix[i] = firstByte[i] = static_cast<std::uint8_t>(i);
        length[i] = 1;
    }
    int codeSize = minCodeSize + 1;
    int next = clearCode + 2;
    int previous = -1;
    std::uint32_t bits = 0;
    int bitCount = 0;
    std::size_t in = 0, written = 0;
    while (written < out.size()) {
        while (bitCount < codeSize) {
            if (in >= data.size()) return;
            bits |= static_cast<std::uint32_t>(data[in++]) << bitCount;
            bitCount += 8;
        }
        const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;
        if (code == clearCode) {
            codeSize = minCodeSize + 1;
            next = clearCode + 2;
            previous = -1;
            continue;
        }
        if (code == endCode) return;
        if (previous < 0) {
            if (code > clearCode) return;  // a stream must restart from a single colour
        } else {
            if (code > next || (code == next && next >= kMaxCodes)) return;
            if (next < kMaxCodes) {
                // The new entry is the previous string and the first byte of this one (of
                // the previous one when this code is the entry being made).
                prefix[next] = static_cast<std::uint16_t>(previous);
                suffix[next] = code == next ? firstByte[previous] : firstByte[code];
                firstByte[next] = firstByte[previous];
                length[next] = static_cast<std::uint16_t>(length[previous] + 1);
                ++next;
                if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
            }
        }
        // The string is written backwards from its last byte; what passes the end is dropped.
        const std::size_t len = length[code];
        int entry = code;
        for (std::size_t i = len; i-- > 0;) {
            if (written + i < out.size()) out[written + i] = suffix[entry];
            entry = prefix[entry];
        }
        written = std::min(out.size(), written + len);
        previous = code;
    }
}

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool has(std::size_t n) const { return n <= size_ - pos_; }
    bool atEnd() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int le16() {
        int low = byte();
        return low | (byte() << 8);
    }
    void skip(std::size_t n) { pos_ = n < size_ - pos_ ? pos_ + n : size_; }
    // Skips (or appends to `into`) data sub-blocks up to the empty one that ends them.
    void subBlocks(std::vector<std::uint8_t>* into = nullptr) {
        while (!atEnd()) {
            std::size_t n = byte();
            if (n == 0) return;
            n = std::min(n, size_ - pos_);
            if (into) into->insert(into->end(), data_ + pos_, data_ + pos_ + n);
            pos_ += n;
        }
    }
    const std::uint8_t* here() const { return data_ + pos_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

struct Rect16 {
    int x = 0, y = 0, width = 0, height = 0;
};

// Sets the pixels of the part of the canvas the rectangle covers to transparent.
void clearRect(std::vector<std::uint8_t>& canvas, int canvasWidth, int canvasHeight, const Rect16& r) {
    const int x0 = std::min(r.x, canvasWidth), x1 = std::min(r.x + r.width, canvasWidth);
    const int y1 = std::min(r.y + r.height, canvasHeight);
    for (int y = std::min(r.y, canvasHeight); y < y1; ++y)
        std::fill(canvas.begin() + (static_cast<std::size_t>(y) * canvasWidth + x0) * 4,
                  canvas.begin() + (static_cast<std::size_t>(y) * canvasWidth + x1) * 4, 0);
}

// The rows of an interlaced image in the order they are stored: every eighth row from 0,
// every eighth from 4, every fourth from 2, then every second from 1.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass]) rows.push_back(y);
    return rows;
}

bool isGif(const std::uint8_t* data, std::size_t size) {
    return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

std::vector<AnimationFrame> decodeGif(const std::uint8_t* data, std::size_t size, double scale, const std::string& name,
                                      std::string& error) {
    Reader in(data, size);
    in.skip(6);
    if (!in.has(7)) {
        error = "truncated GIF header";
        return {};
    }
    const int width = in.le16(), height = in.le16();
    const std::uint8_t screenFlags = in.byte();
    in.skip(2);  // background colour index and aspect ratio: pages show the background as transparent
    // The picture's canvas is taken before any frame is read: even one frame of it must
    // fit the animation limits.
    if (!animationAllowed(width, height, 1)) {
        error = "GIF of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is above the image limits";
        return {};
    }
    // A colour table of 2^(n + 1) RGB entries; a truncated one reads as none.
    auto readPalette = [&](std::uint8_t flags) {
        const std::size_t bytes = (std::size_t(2) << (flags & 7)) * 3;
        std::vector<std::uint8_t> palette;
        if (in.has(bytes)) palette.assign(in.here(), in.here() + bytes);
        in.skip(bytes);
        return palette;
    };
    const std::vector<std::uint8_t> globalPalette = (screenFlags & 0x80) ? readPalette(screenFlags) : std::vector<std::uint8_t>{};

    const std::size_t canvasBytes = static_cast<std::size_t>(width) * height * 4;
    std::vector<std::uint8_t> canvas(canvasBytes, 0), saved;
    std::vector<AnimationFrame> frames;
    // What the next image's graphic control block says, and how the last image leaves.
    int disposal = 0, delayHundredths = 0, transparent = -1;
    int lastDisposal = 0;
    Rect16 lastRect;
    std::vector<std::uint8_t> codes, indices;
    while (!in.atEnd()) {
        const std::uint8_t block = in.byte();
        if (block == 0x3B) break;  // trailer
        if (block == 0x21) {
            const std::uint8_t label = in.byte();
            if (label == 0xF9 && !in.atEnd()) {
                // Graphic control: how the next image leaves, its delay and its transparent index.
                const std::size_t blockSize = in.byte();
                if (blockSize >= 4 && in.has(blockSize)) {
                    const std::uint8_t flags = in.byte();
                    delayHundredths = in.le16();
                    const std::uint8_t index = in.byte();
                    disposal = (flags >> 2) & 7;
                    transparent = (flags & 1) ? index : -1;
                    in.skip(blockSize - 4);
                } else {
                    in.skip(blockSize);
                }
            }
            in.subBlocks();
            continue;
        }
        if (block != 0x2C || !in.has(10)) break;  // a broken file shows the frames before the break

        Rect16 rect;
        rect.x = in.le16();
        rect.y = in.le16();
        rect.width = in.le16();
        rect.height = in.le16();
        const std::uint8_t imageFlags = in.byte();
        const std::vector<std::uint8_t> localPalette = (imageFlags & 0x80) ? readPalette(imageFlags) : std::vector<std::uint8_t>{};
        const std::vector<std::uint8_t>& palette = localPalette.empty() ? globalPalette : localPalette;
        const int minCodeSize = in.byte();
        if (palette.empty() || minCodeSize < 1 || minCodeSize > 11) break;
        // An image may stand partly outside the picture (its outside part is not drawn) but
        // may not hold more pixels than the picture, which bounds the work of each frame.
        if (static_cast<long>(rect.width) * rect.height > static_cast<long>(width) * height) break;
        codes.clear();
        in.subBlocks(&codes);

        const long count = static_cast<long>(frames.size()) + 1;
        if (!animationAllowed(width, height, count)) {
            foundation::logf(foundation::LogLevel::Warning, "ui", "animation refused: more than %ld frames of %dx%d pixels",
                             count - 1, width, height);
            error = "GIF holds more frames than the animation limits allow";
            return {};
        }

        // The last image leaves its part of the canvas as it asked.
        if (lastDisposal == 2) clearRect(canvas, width, height, lastRect);
        else if (lastDisposal == 3 && saved.size() == canvasBytes) canvas = saved;
        if (disposal == 3) saved = canvas;

        indices.assign(static_cast<std::size_t>(rect.width) * rect.height, 0);
        decodeLzw(codes, minCodeSize, indices);
        const std::vector<int> rows = rowOrder(rect.height, (imageFlags & 0x40) != 0);
        const std::size_t colours = palette.size() / 3;
        for (int r = 0; r < rect.height; ++r) {
            const int y = rect.y + rows[r];
            if (y >= height) continue;
            const std::uint8_t* line = indices.data() + static_cast<std::size_t>(r) * rect.width;
            for (int c = 0; c < rect.width && rect.x + c < width; ++c) {
                const int index = line[c];
                if (index == transparent || static_cast<std::size_t>(index) >= colours) continue;
                std::uint8_t* px = canvas.data() + (static_cast<std::size_t>(y) * width + rect.x + c) * 4;
                std::memcpy(px, palette.data() + index * 3, 3);
                px[3] = 255;
            }
        }
        const double duration = delayHundredths <= 1 ? kDefaultFrameDuration : delayHundredths / 100.0;
        frames.push_back({std::make_shared<Image>(width, height, scale, canvas, name), duration});

        lastDisposal = disposal;
        lastRect = rect;
        disposal = 0;
        delayHundredths = 0;
        transparent = -1;
    }
    if (frames.empty()) error = "GIF without a readable image";
    return frames;
}

}  // namespace

AnimatedImage::AnimatedImage(std::vector<AnimationFrame> frames, std::string name)
    : Image(frames.empty() || !frames[0].image ? 0 : frames[0].image->pixelWidth(),
            frames.empty() || !frames[0].image ? 0 : frames[0].image->pixelHeight(),
            frames.empty() || !frames[0].image ? 1 : frames[0].image->scale(),
            frames.empty() || !frames[0].image ? std::vector<std::uint8_t>{} : frames[0].image->pixels(), std::move(name)),
      frames_(std::move(frames)) {
    std::erase_if(frames_, [](const AnimationFrame& f) { return !f.image; });
    for (auto& frame : frames_)
        if (!(frame.duration > 0)) frame.duration = kDefaultFrameDuration;
}

std::shared_ptr<AnimatedImage> AnimatedImage::fromData(const std::uint8_t* data, std::size_t size, double scale,
                                                       std::string name, std::string* error) {
    std::string reason;
    std::vector<AnimationFrame> frames;
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        reason = "no image data";
    } else if (isGif(data, size)) {
        frames = decodeGif(data, size, scale, name, reason);
    } else if (!encodedImageAllowed(data, size)) {
        reason = "image above the image limits";
    } else if (ImagePtr still = Image::fromData(data, size, scale, name)) {
        frames.push_back({std::move(still), 0});
    } else {
        reason = "not an image the decoder knows";
    }
    if (frames.empty()) {
        if (error) *error = reason;
        return nullptr;
    }
    return std::make_shared<AnimatedImage>(std::move(frames), std::move(name));
}

double AnimatedImage::duration() const {
    double total = 0;
    for (const auto& frame : frames_) total += frame.duration;
    return total;
}

std::size_t AnimatedImage::byteCount() const {
    std::size_t total = Image::byteCount();
    for (const auto& frame : frames_) total += frame.image->byteCount();
    return total;
}

}  // namespace ui
