/*
 * Computes MD5 digests through OpenSSL's EVP interface and writes bytes as hex text, two digits a
 * byte.
 */
#include "platform/foundation/Md5.h"

#include <openssl/evp.h>

namespace foundation {

std::array<std::uint8_t, 16> md5(std::string_view bytes) {
    std::array<std::uint8_t, 16> digest{};
    unsigned int length = 0;
    // The digest is fixed at 16 bytes for MD5, so the length written back is not needed.
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}

std::string hexString(const std::uint8_t* bytes, std::size_t length, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        // The high nibble comes first: byte 0xAB gives "ab", or "AB" in upper case.
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string md5Hex(std::string_view bytes, bool upperCase) {
    auto digest = md5(bytes);
    return hexString(digest.data(), digest.size(), upperCase);
}

}  // namespace foundation
