// Text conversions, Base64 and URL resolution on the sizes the engine meets: script
// sources and resources of about 1 MB, and URL resolution for every resource request.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "runtime/core/foundation/Base64.h"
#include "runtime/core/foundation/TextEncoding.h"
#include "runtime/core/foundation/Url.h"

namespace {

// Every buffer below is built to this size, 1,048,576 bytes.
constexpr size_t kMegabyte = 1024 * 1024;

// About 1 MB of script-like text: mostly ASCII with some CJK and emoji.
std::string mixedText() {
    std::string text;
    const char* pieces[] = {"var x = 1; ", "function f(a, b) { return a + b; }\n", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80"};
    // A fixed seed makes every run build the same text, so results compare across runs.
    std::mt19937 rng(3);
    while (text.size() < kMegabyte) text += pieces[rng() % 4 == 0 ? 2 + rng() % 2 : rng() % 2];
    return text;
}

void BM_Utf8ToUtf16(benchmark::State& state) {
    // Argument 0 gives 1 MB of plain 'a' and argument 1 gives the mixed text, at about the same
    // byte count.
    std::string text = state.range(0) ? mixedText() : std::string(kMegabyte, 'a');
    for (auto _ : state) {
        size_t n = 0;
        char16_t* units = nimbo::utf8ToUtf16(text.data(), static_cast<long>(text.size()), &n);
        benchmark::DoNotOptimize(units);
        delete[] units;
    }
    // Throughput counts input UTF-8 bytes, so both arguments report per byte of source.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8ToUtf16)->Arg(0)->Arg(1)->ArgNames({"mixed"});

void BM_Utf16ToUtf8(benchmark::State& state) {
    std::u16string units = nimbo::utf8ToUtf16String(mixedText().c_str());
    for (auto _ : state) {
        std::string text = nimbo::utf16ToUtf8String(units.data(), static_cast<long>(units.size()));
        benchmark::DoNotOptimize(text.data());
    }
    // Each char16_t is two bytes, so this is the UTF-16 input's size in bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * units.size() * 2));
}
BENCHMARK(BM_Utf16ToUtf8);

std::string randomBytes(size_t n) {
    std::string bytes(n, '\0');
    std::mt19937 rng(5);
    // Each byte keeps only the low 8 bits of the 32-bit draw.
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

void BM_Base64Encode(benchmark::State& state) {
    std::string bytes = randomBytes(kMegabyte);
    for (auto _ : state) {
        std::string text = nimbo::base64Encode(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Base64Encode);

void BM_Base64Decode(benchmark::State& state) {
    // The input is encoded once before the loop; throughput counts these encoded characters, which
    // are about 4/3 of the 1 MB of bytes.
    std::string text = nimbo::base64Encode(randomBytes(kMegabyte));
    for (auto _ : state) {
        std::string bytes = nimbo::base64Decode(text);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64Decode);

void BM_UrlResolve(benchmark::State& state) {
    const char* base = "https://cdn.example.com/games/demo/v1.2.3/index.html?channel=7";
    const char* references[] = {"assets/atlas/ui.png", "../shared/lib/engine.min.js?v=20",
                                "/static/font.ttf", "//other.example.com/a/b/./c/../d.json",
                                "https://api.example.com/config?x=1"};
    size_t i = 0;
    for (auto _ : state) {
        // i++ % 5 cycles through the five references in turn: relative, parent, root-relative,
        // scheme-relative with dot segments, and absolute.
        nimbo::Url url(base, references[i++ % 5]);
        std::string key = url.toString();
        benchmark::DoNotOptimize(key.data());
    }
}
BENCHMARK(BM_UrlResolve);

}  // namespace
