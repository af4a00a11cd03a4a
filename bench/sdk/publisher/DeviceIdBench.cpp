// The device id is computed before every account server request: the device facts, two
// MD5 digests and the keychain write.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/device/KeychainStore.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Settings.h"
#include "sdk/publisher/core/ZelJHDeviceInfoUUID.h"
#include "sdk/publisher/core/ZelJHUUID.h"

namespace {

// A fresh app home for the keychain, removed at the end.
struct TempHome {
    TempHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbo-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
        foundation::AppHome::setRoot(path);
        foundation::Settings::shared().reset();
        device::KeychainStore::shared().reload();
    }
    ~TempHome() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// The whole device id: facts, fingerprint and the keychain write.
void BM_UuidForDevice(benchmark::State& state) {
    TempHome home;
    for (auto _ : state) benchmark::DoNotOptimize(publisher::ZelJHUUID::uuidForDevice());
}
BENCHMARK(BM_UuidForDevice)->Unit(benchmark::kMicrosecond);

// The parts: gathering the facts, and the fingerprint of gathered facts.
void BM_DeviceFacts(benchmark::State& state) {
    TempHome home;
    for (auto _ : state) benchmark::DoNotOptimize(publisher::ZelJHDeviceFacts::current());
}
BENCHMARK(BM_DeviceFacts)->Unit(benchmark::kMicrosecond);

void BM_FingerprintOfFacts(benchmark::State& state) {
    TempHome home;
    publisher::ZelJHDeviceFacts facts = publisher::ZelJHDeviceFacts::current();
    for (auto _ : state) benchmark::DoNotOptimize(publisher::ZelJHDeviceInfoUUID::createDeviceInfoUUID(facts));
}
BENCHMARK(BM_FingerprintOfFacts)->Unit(benchmark::kMicrosecond);

}  // namespace
