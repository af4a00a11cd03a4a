/*
 * Times resource lookups and package reads. Two benchmarks time ResourceCache::resolve, once for a
 * URL already asked about and once for a new URL on every call. A third has four threads read
 * 1,000 entries from one package through FileUtils. FileUtils::shared() is a single shared object,
 * so each benchmark sets it up first and resets it or removes its packages at the end.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runtime/services/files/FileUtils.h"
#include "runtime/services/files/ResourceCache.h"
#include "runtime/services/files/resources/ZipFixture.h"
#include "support/TempDir.h"

using namespace nimbo;

namespace {

// A second question for a URL is one hash lookup.
void BM_ResolveMemoHit(benchmark::State& state) {
    testsupport::TempDir dir;
    FileUtils::shared().setWorkDirectory(dir.path());
    ResourceCache cache(0);
    cache.setBaseUrl("http://h/g/index.html");
    ResolvedResource r;
    // This untimed first call makes every timed call below a repeat of the same question.
    cache.resolve("http://h/g/img/a.png", &r);
    for (auto _ : state) {
        cache.resolve("http://h/g/img/a.png", &r);
        benchmark::DoNotOptimize(r.kind);
    }
    FileUtils::shared().reset();
}
BENCHMARK(BM_ResolveMemoHit);

// A first question: cache names, package index and file-system tests.
void BM_ResolveMiss(benchmark::State& state) {
    testsupport::TempDir dir;
    FileUtils::shared().setWorkDirectory(dir.path());
    ResourceCache cache(0);
    cache.setBaseUrl("http://h/g/index.html");
    ResolvedResource r;
    long n = 0;
    for (auto _ : state) {
        // The counter makes every URL new (a0.png, a1.png, …), so no timed call repeats an earlier
        // one.
        cache.resolve("http://h/g/img/a" + std::to_string(n++) + ".png?v=3", &r);
        benchmark::DoNotOptimize(r.kind);
    }
    FileUtils::shared().reset();
}
BENCHMARK(BM_ResolveMiss);

// 1,000 small entries read from one package by four worker threads.
void BM_PackageReadsFourWorkers(benchmark::State& state) {
    testsupport::TempDir dir;
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 1000; ++i) entries.emplace_back("e" + std::to_string(i), std::string(256, 'a' + i % 26));
    testsupport::writeZip(dir / "p.zip", entries);
    // Clearing first leaves p.zip as the only package.
    FileUtils::shared().removeAllPackages();
    FileUtils::shared().addPackage(dir / "p.zip");
    for (auto _ : state) {
        // Workers claim indexes with next++ until one reaches 1000, so each entry is read exactly
        // once per iteration.
        std::atomic<int> next{0};
        std::atomic<long> bytes{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < 4; ++w)
            workers.emplace_back([&] {
                for (int i; (i = next++) < 1000;) bytes += FileUtils::shared().readPackageFile(entries[i].first).size();
            });
        for (auto& t : workers) t.join();
        benchmark::DoNotOptimize(bytes.load());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    FileUtils::shared().removeAllPackages();
}
// Real time is used because the reads run on worker threads, which the main thread's CPU time
// would not count.
BENCHMARK(BM_PackageReadsFourWorkers)->UseRealTime();

}  // namespace
