#include "runtime/core/foundation/StringBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nimbo {
namespace {

constexpr size_t kMiB = 1024 * 1024;

size_t roundUp32(size_t n) { return (n + 31) & ~static_cast<size_t>(31); }

}  // namespace

StringBuffer::StringBuffer() : data_(inlineStorage_), capacity_(kInlineCapacity), length_(0) {
    inlineStorage_[0] = '\0';
}

StringBuffer::~StringBuffer() {
    if (data_ != inlineStorage_) std::free(data_);
}

void StringBuffer::clear() {
    length_ = 0;
    data_[0] = '\0';
}

// The capacity doubles while it is below 1 MiB and then grows by 1 MiB steps, but never
// less than what the pending text needs (rounded up to 32 bytes).
void StringBuffer::grow(size_t needed) {
    if (needed <= capacity_) return;
    size_t stepped = capacity_ < kMiB ? capacity_ * 2 : capacity_ + kMiB;
    size_t newCapacity = std::max(stepped, roundUp32(needed));
    char* block = static_cast<char*>(std::malloc(newCapacity));
    if (!block) std::abort();
    std::memcpy(block, data_, length_ + 1);
    if (data_ != inlineStorage_) std::free(data_);
    data_ = block;
    capacity_ = newCapacity;
}

void StringBuffer::append(const char* bytes, long length) {
    if (!bytes || length == 0) return;
    size_t n = length < 0 ? std::strlen(bytes) : static_cast<size_t>(length);
    if (n == 0) return;
    if (capacity_ - length_ < n + 1) grow(length_ + n + 1);
    std::memcpy(data_ + length_, bytes, n);
    length_ += n;
    data_[length_] = '\0';
}

int StringBuffer::appendFormatV(const char* format, va_list args) {
    if (!format) return 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        size_t space = capacity_ - length_;
        va_list copy;
        va_copy(copy, args);
        errno = 0;
        int result = std::vsnprintf(data_ + length_, space, format, copy);
        va_end(copy);
        if (result < 0) {
            // An encoding error or any other failure: keep the text as it was.
            data_[length_] = '\0';
            return 0;
        }
        if (static_cast<size_t>(result) < space) {
            length_ += static_cast<size_t>(result);
            return result;
        }
        // The first try told the exact size; the second always fits.
        data_[length_] = '\0';
        grow(length_ + static_cast<size_t>(result) + 1);
    }
    data_[length_] = '\0';
    return 0;
}

int StringBuffer::appendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = appendFormatV(format, args);
    va_end(args);
    return n;
}

int StringBuffer::format(const char* format, ...) {
    clear();
    va_list args;
    va_start(args, format);
    int n = appendFormatV(format, args);
    va_end(args);
    return n;
}

}  // namespace nimbo
