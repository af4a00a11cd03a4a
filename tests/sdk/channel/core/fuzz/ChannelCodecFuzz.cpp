// Fuzzes the channel body decoder with a fixed key table. Byte 0 of the input chooses the
// framing: bit 0 compresses the rest first (so the input is the scrambled text and the fuzzer
// reaches the unscramble, Base64 and JSON steps), bit 1 takes the plain gzipped-JSON
// variant instead. Whatever decodes must encode and decode back to the same value.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/Log.h"
#include "sdk/channel/core/DecodeGzipBase64.h"

using channel::DecodeGzipBase64;

namespace {

const DecodeGzipBase64::KeyTable kTable = u"ApE3U9CMwlqnRbWhXem6HVuTYZzcd0jvrKQJBG7L8y1oDxifa2N/OFPSk45gst+I";

// A zlib stream of the bytes (the decoder takes zlib as well as gzip headers).
std::string compressed(const std::string& text) {
    std::string out(compressBound(static_cast<uLong>(text.size())), '\0');
    uLongf size = static_cast<uLongf>(out.size());
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
             static_cast<uLong>(text.size()));
    out.resize(size);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    foundation::setLogSink([](foundation::LogLevel, std::string_view, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) rest = compressed(rest);
    if (data[0] & 2) {
        DecodeGzipBase64::hob_decodingJSON(rest);
        return 0;
    }
    foundation::Value value = DecodeGzipBase64::decodeWithTable(rest, kTable);
    if (value.isNil()) return 0;
    auto again = DecodeGzipBase64::encodeWithTable(value, kTable);
    if (!again || !(DecodeGzipBase64::decodeWithTable(*again, kTable) == value)) std::abort();
    return 0;
}
