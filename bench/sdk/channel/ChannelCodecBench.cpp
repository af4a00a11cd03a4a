// The channel body codec on a 64 KB JSON body (a reply list of the size the user centre's
// pages bring): encoding the request body and decoding the reply, with the key table from
// the settings as the transports use it.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "sdk/channel/core/DecodeGzipBase64.h"

using channel::DecodeGzipBase64;
using foundation::Value;

namespace {

// About 64 KB of JSON: rows of mixed texts (Chinese included) and numbers.
Value body64k() {
    Value rows = Value::array();
    for (int i = 0; rows.toJSON().size() < 64 * 1024; ++i) {
        rows.append(Value::dictionary({{"id", i},
                                       {"name", "礼包" + std::to_string(i)},
                                       {"desc", "每日登录领取 " + std::to_string(i * 37 % 1000) + " 金币"},
                                       {"price", i * 0.5},
                                       {"url", "https://example.test/item/" + std::to_string(i)}}));
    }
    return Value::dictionary({{"a", 1}, {"b", "ok"}, {"c", Value::dictionary({{"lists", rows}})}});
}

void BM_Encode64k(benchmark::State& state) {
    Value body = body64k();
    std::size_t bytes = body.toJSON().size();
    for (auto _ : state) benchmark::DoNotOptimize(DecodeGzipBase64::codingJSON(body));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Encode64k)->Unit(benchmark::kMicrosecond);

void BM_Decode64k(benchmark::State& state) {
    Value body = body64k();
    std::string encoded = *DecodeGzipBase64::codingJSON(body);
    if (DecodeGzipBase64::decodingJSON(encoded) != body) state.SkipWithError("round trip failed");
    std::size_t bytes = body.toJSON().size();
    for (auto _ : state) benchmark::DoNotOptimize(DecodeGzipBase64::decodingJSON(encoded));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Decode64k)->Unit(benchmark::kMicrosecond);

}  // namespace
