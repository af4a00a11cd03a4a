// Fuzzes the zip package reader: an archive from a server or a game's package folder is
// opened from memory, indexed, and every entry is looked up and read (decompressed and
// checked) as the resource loader would.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/core/foundation/ByteBuffer.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/services/files/ZipFile.h"

using namespace nimbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        Log::setSystemLogSink([](int, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
    ByteBuffer bytes;
    bytes.copyFrom(data, size);
    ZipFile zip;
    if (!zip.openMemory(std::move(bytes))) return 0;
    int entries = 0;
    for (const std::string& name : zip.entryNames()) {
        if (++entries > 64) break;
        zip.contains(name);
        zip.entryInfo(name);
        ByteBuffer entry = zip.readEntry(name);
        (void)entry;
    }
    zip.readEntry("missing/../entry");
    return 0;
}
