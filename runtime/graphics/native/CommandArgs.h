#pragma once
// A bounded view of a command's argument words in the display-list buffer. The parser has
// already checked that every word of the view lies inside the buffer; reads past the view
// give 0 (or an empty text), so a node kind decoding its own command can never leave it.
// Words are read with memcpy: the buffer may sit at any byte offset.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace nimbo {

class CommandArgs {
public:
    CommandArgs() = default;
    CommandArgs(const unsigned char* bytes, size_t words) : bytes_(bytes), words_(words) {}

    size_t size() const { return words_; }
    std::int32_t i(size_t k) const {
        if (k >= words_) return 0;
        std::int32_t v;
        std::memcpy(&v, bytes_ + k * 4, 4);
        return v;
    }
    float f(size_t k) const {
        if (k >= words_) return 0;
        float v;
        std::memcpy(&v, bytes_ + k * 4, 4);
        return v;
    }
    // A boolean word counts as true only when it is exactly 1.
    bool b(size_t k) const { return i(k) == 1; }
    // Copies up to n floats from word k; returns how many were inside the view.
    size_t copyFloats(size_t k, size_t n, float* out) const {
        if (k >= words_) return 0;
        if (n > words_ - k) n = words_ - k;
        std::memcpy(out, bytes_ + k * 4, n * 4);
        return n;
    }
    // The NUL-terminated UTF-8 text starting at word k, and in *wordsUsed the words it
    // takes (its bytes, the NUL and the padding). A text without its NUL inside the view
    // gives an empty text and 0 words.
    std::string_view text(size_t k, size_t* wordsUsed = nullptr) const {
        if (wordsUsed) *wordsUsed = 0;
        if (k >= words_) return {};
        const char* start = reinterpret_cast<const char*>(bytes_ + k * 4);
        size_t limit = (words_ - k) * 4;
        const void* nul = std::memchr(start, 0, limit);
        if (!nul) return {};
        size_t length = static_cast<const char*>(nul) - start;
        if (wordsUsed) *wordsUsed = length / 4 + 1;
        return std::string_view(start, length);
    }
    // The view from word k on.
    CommandArgs from(size_t k) const {
        if (k >= words_) return CommandArgs(bytes_ + words_ * 4, 0);
        return CommandArgs(bytes_ + k * 4, words_ - k);
    }

private:
    const unsigned char* bytes_ = nullptr;
    size_t words_ = 0;
};

}  // namespace nimbo
