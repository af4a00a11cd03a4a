#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageCodec.h"

using namespace nimbo;

namespace {

// A 1024 x 1024 picture with some structure, so the encoders cannot squeeze it to nothing.
std::vector<std::uint8_t> picture() {
    std::vector<std::uint8_t> rgba(1024 * 1024 * 4);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            std::uint8_t* p = &rgba[(y * 1024 + x) * 4];
            p[0] = static_cast<std::uint8_t>(x ^ y);
            p[1] = static_cast<std::uint8_t>(x * 3 + y);
            p[2] = static_cast<std::uint8_t>((x * y) >> 4);
            p[3] = static_cast<std::uint8_t>(255 - (x & 127));
        }
    return rgba;
}

std::string encode(bool jpeg) {
    auto rgba = picture();
    std::string out;
    auto sink = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
    };
    if (jpeg)
        stbi_write_jpg_to_func(sink, &out, 1024, 1024, 4, rgba.data(), 90);
    else
        stbi_write_png_to_func(sink, &out, 1024, 1024, 4, rgba.data(), 1024 * 4);
    return out;
}

void decode(benchmark::State& state, bool jpeg) {
    std::string bytes = encode(jpeg);
    for (auto _ : state) {
        int w, h;
        std::uint8_t* pixels =
            decodeImageData(bytes.data(), bytes.size(), &w, &h, GL_UNSIGNED_BYTE, 4, true, false);
        benchmark::DoNotOptimize(pixels);
        freeImageData(pixels);
    }
}
void BM_DecodePng1024(benchmark::State& state) { decode(state, false); }
void BM_DecodeJpeg1024(benchmark::State& state) { decode(state, true); }
BENCHMARK(BM_DecodePng1024);
BENCHMARK(BM_DecodeJpeg1024);

// What a load judges of a picture on its worker before its event (its size, the limits and
// its header up to the pixel data): no pixel is decoded, so a good picture's load costs the
// same whatever its size.
void readHeader(benchmark::State& state, bool jpeg) {
    std::string bytes = encode(jpeg);
    for (auto _ : state) {
        Image::Header header;
        bool ok = Image::readHeader(bytes.data(), bytes.size(), &header);
        benchmark::DoNotOptimize(ok);
    }
}
void BM_LoadHeaderPng1024(benchmark::State& state) { readHeader(state, false); }
void BM_LoadHeaderJpeg1024(benchmark::State& state) { readHeader(state, true); }
BENCHMARK(BM_LoadHeaderPng1024);
BENCHMARK(BM_LoadHeaderJpeg1024);

void BM_Premultiply4MB(benchmark::State& state) {
    auto rgba = picture();
    for (auto _ : state) {
        premultiplyAlpha(4, rgba.data(), 1024, 1024);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(rgba.size()));
}
BENCHMARK(BM_Premultiply4MB);

}  // namespace
