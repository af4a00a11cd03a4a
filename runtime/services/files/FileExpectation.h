#pragma once
// What a package of code is expected to be before it runs, as the game's configuration
// gives it: its size in bytes and its SHA-256 digest, each optional. A package that does
// not match is not used.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nimbo {

struct FileExpectation {
    std::optional<std::uint64_t> size;
    // Lower-case hexadecimal; empty when no digest is given.
    std::string sha256;

    bool empty() const { return !size && sha256.empty(); }
    // From a JSON object with the members "size" (a whole number) and "sha256" (a hex
    // text); other texts give no expectation. A digest that is no hex text never matches.
    static FileExpectation fromJson(const std::string& json);
    bool matches(std::string_view bytes) const;
    // The whole file; a file that cannot be read matches nothing.
    bool matchesFile(const std::string& path) const;
};

// The SHA-256 digest of the bytes in lower-case hexadecimal.
std::string sha256Hex(std::string_view bytes);

}  // namespace nimbo
