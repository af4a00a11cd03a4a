#pragma once
// MD5 digests for request signatures and device fingerprints.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace foundation {

std::array<std::uint8_t, 16> md5(std::string_view bytes);
// Two hex digits a byte, lower case unless asked otherwise.
std::string md5Hex(std::string_view bytes, bool upperCase = false);
// Hex text of any bytes ("%02x" a byte).
std::string hexString(const std::uint8_t* bytes, std::size_t length, bool upperCase = false);

}  // namespace foundation
