#include "runtime/core/foundation/Base64.h"

#include <cstring>
#include <string_view>

#include "platform/foundation/Base64.h"

// The engine's Base64 is the platform's (the standard alphabet, lenient decoding); the
// bounded forms add the capacity checks of callers that write into their own buffers.
namespace nimbo {

long base64EncodeTo(const void* bytes, size_t count, char* out, size_t capacity) {
    size_t needed = (count + 2) / 3 * 4;
    if (needed > capacity) return -1;
    std::string text = base64Encode(bytes, count);
    std::memcpy(out, text.data(), text.size());
    if (capacity >= text.size() + 1) out[text.size()] = '\0';
    return static_cast<long>(text.size());
}

std::string base64Encode(const void* bytes, size_t count) {
    if (!bytes || count == 0) return {};
    return foundation::base64::encode(std::string_view(static_cast<const char*>(bytes), count));
}

long base64DecodeTo(const char* text, size_t length, void* out, size_t capacity) {
    std::string bytes = base64Decode(text, length);
    if (bytes.size() > capacity) return -1;
    std::memcpy(out, bytes.data(), bytes.size());
    return static_cast<long>(bytes.size());
}

std::string base64Decode(const char* text, size_t length) {
    if (!text) return {};
    return foundation::base64::decodeIgnoringUnknown(std::string_view(text, length));
}

}  // namespace nimbo
