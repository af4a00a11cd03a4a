#pragma once
// Writes small GIF files for tests: a picture size, a global colour table and frames with
// their own rectangle, colour indices, delay, disposal and transparent index. The pixels
// are LZW-compressed as a GIF encoder does it (codes growing to 12 bits, a clear code when
// the table is full), so decoding them exercises the whole code stream.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct GifFrame {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;  // width * height, rows top to bottom (stored interlaced when asked)
    int delayHundredths = 10;
    int disposal = 0;
    int transparent = -1;
    bool interlaced = false;
};

namespace gifdetail {

inline void le16(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

class BitWriter {
public:
    void put(int code, int size) {
        bits_ |= static_cast<std::uint32_t>(code) << count_;
        count_ += size;
        while (count_ >= 8) {
            bytes_.push_back(static_cast<char>(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    std::string finish() {
        if (count_ > 0) bytes_.push_back(static_cast<char>(bits_ & 0xFF));
        return bytes_;
    }

private:
    std::string bytes_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

inline std::string lzw(const std::vector<std::uint8_t>& indices, int minCodeSize) {
    const int clearCode = 1 << minCodeSize, endCode = clearCode + 1;
    BitWriter out;
    std::map<std::pair<int, int>, int> table;
    int codeSize = minCodeSize + 1, next = clearCode + 2, sinceClear = 0;
    auto emit = [&](int code) {
        out.put(code, codeSize);
        ++sinceClear;
    };
    // The decoder makes an entry for each code but the first after a clear, one code
    // behind the encoder; the code size grows as its table passes a power of two.
    auto grow = [&] {
        if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
    };
    out.put(clearCode, codeSize);
    if (indices.empty()) {
        out.put(endCode, codeSize);
        return out.finish();
    }
    int prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const int k = indices[i];
        auto it = table.find({prefix, k});
        if (it != table.end()) {
            prefix = it->second;
            continue;
        }
        emit(prefix);
        if (next < 4096) {
            table[{prefix, k}] = next++;
            grow();
        } else {
            out.put(clearCode, codeSize);
            table.clear();
            codeSize = minCodeSize + 1;
            next = clearCode + 2;
            sinceClear = 0;
        }
        prefix = k;
    }
    emit(prefix);
    if (sinceClear > 1 && next < 4096) {
        ++next;
        grow();
    }
    out.put(endCode, codeSize);
    return out.finish();
}

inline std::vector<std::uint8_t> interlace(const GifFrame& f) {
    std::vector<std::uint8_t> out;
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < f.height; y += steps[pass])
            out.insert(out.end(), f.indices.begin() + y * f.width, f.indices.begin() + (y + 1) * f.width);
    return out;
}

}  // namespace gifdetail

// A GIF89a of the picture size with a colour table of 2^(minCodeSize) entries (missing
// entries are black); `trailer` false leaves the file without its end byte.
inline std::string gifFile(int width, int height, const std::vector<std::array<std::uint8_t, 3>>& palette,
                           const std::vector<GifFrame>& frames, bool trailer = true) {
    int bitsPerColour = 1;
    while ((1u << bitsPerColour) < palette.size() && bitsPerColour < 8) ++bitsPerColour;
    const int minCodeSize = std::max(2, bitsPerColour);
    std::string out = "GIF89a";
    gifdetail::le16(out, width);
    gifdetail::le16(out, height);
    out.push_back(static_cast<char>(0x80 | (bitsPerColour - 1)));
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < (1 << bitsPerColour); ++i)
        for (int c = 0; c < 3; ++c) out.push_back(static_cast<char>(i < static_cast<int>(palette.size()) ? palette[i][c] : 0));
    for (const GifFrame& f : frames) {
        out += "\x21\xF9\x04";
        out.push_back(static_cast<char>((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)));
        gifdetail::le16(out, f.delayHundredths);
        out.push_back(static_cast<char>(f.transparent >= 0 ? f.transparent : 0));
        out.push_back(0);
        out.push_back(0x2C);
        gifdetail::le16(out, f.x);
        gifdetail::le16(out, f.y);
        gifdetail::le16(out, f.width);
        gifdetail::le16(out, f.height);
        out.push_back(static_cast<char>(f.interlaced ? 0x40 : 0));
        out.push_back(static_cast<char>(minCodeSize));
        const std::string codes = gifdetail::lzw(f.interlaced ? gifdetail::interlace(f) : f.indices, minCodeSize);
        for (std::size_t at = 0; at < codes.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
            out.push_back(static_cast<char>(n));
            out.append(codes, at, n);
        }
        out.push_back(0);
    }
    if (trailer) out.push_back(0x3B);
    return out;
}

// A frame covering the whole picture in one colour index.
inline GifFrame solidFrame(int width, int height, std::uint8_t index, int delayHundredths = 10) {
    GifFrame f;
    f.width = width;
    f.height = height;
    f.indices.assign(static_cast<std::size_t>(width) * height, index);
    f.delayHundredths = delayHundredths;
    return f;
}

}  // namespace testsupport
