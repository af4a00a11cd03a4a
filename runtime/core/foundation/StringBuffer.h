#pragma once
// A growable, always NUL-terminated text buffer that keeps its first 512 bytes inline, so
// that short texts (log lines, small formatted messages) need no allocation.
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace nimbo {

class StringBuffer {
public:
    static constexpr size_t kInlineCapacity = 512;

    StringBuffer();
    ~StringBuffer();
    StringBuffer(const StringBuffer&) = delete;
    StringBuffer& operator=(const StringBuffer&) = delete;

    // Appends length bytes (length -1: up to the first NUL). Length 0 does nothing.
    void append(const char* bytes, long length = -1);
    void append(std::string_view text) { append(text.data(), static_cast<long>(text.size())); }
    // Appends printf-formatted text; returns the number of bytes appended (0 on a
    // formatting error, which leaves the text as it was).
    int appendFormatV(const char* format, va_list args);
    int appendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Empties the buffer, then appends the formatted text.
    int format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void clear();

    const char* data() const { return data_; }
    const char* c_str() const { return data_; }
    size_t length() const { return length_; }
    size_t capacity() const { return capacity_; }
    bool usesInlineStorage() const { return data_ == inlineStorage_; }
    std::string_view view() const { return {data_, length_}; }
    std::string str() const { return std::string(data_, length_); }

private:
    // Makes room for at least `needed` bytes in total (text and its NUL).
    void grow(size_t needed);

    char* data_;
    size_t capacity_;
    size_t length_;
    char inlineStorage_[kInlineCapacity];
};

}  // namespace nimbo
