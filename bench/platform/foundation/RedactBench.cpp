#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/Redact.h"

// Masking a log line of N bytes of the shapes a game can send: one run of letters with no
// "=" (a name), one secret value as long as the line, and a form of many short pairs.
// Every shape costs time in proportion to N: the complexity fit reads O(N).
namespace {

std::string letters(long n) { return std::string(static_cast<std::size_t>(n), 'a'); }

const char* const kShapes[] = {"letters", "token", "form", "quoted"};

std::string lineOf(int shape, long n) {
    switch (shape) {
        case 0: return letters(n);
        case 1: return "token=" + letters(n);
        case 2: {
            std::string form;
            while (static_cast<long>(form.size()) < n) form += "ab=1&sign=ff&";
            return form;
        }
        default: return "\"" + letters(n) + "\" : ";
    }
}

void redactLine(benchmark::State& state, int shape) {
    const std::string line = lineOf(shape, state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(foundation::redactSecrets(line));
    state.SetBytesProcessed(state.iterations() * static_cast<long>(line.size()));
    state.SetComplexityN(state.range(0));
}

// One family a shape, each with its own complexity fit.
const bool kRedactRegistered = [] {
    for (int shape = 0; shape < 4; ++shape)
        benchmark::RegisterBenchmark((std::string("BM_RedactLine/") + kShapes[shape]).c_str(), redactLine, shape)
            ->RangeMultiplier(4)
            ->Range(1000, 256000)
            ->Complexity(benchmark::oN);
    return true;
}();

}  // namespace
