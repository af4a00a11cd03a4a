/*
 * Owns one malloc'd block and its size, and every path that drops contents goes through std::free.
 * Moves hand the pointer over instead of copying bytes. copyFrom and adopt both replace what was
 * held, and consumeFront shifts the tail down in place.
 */
#include "runtime/core/foundation/ByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace nimbo {

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    // The guard keeps a self-move from freeing the data it is about to keep.
    if (this != &other) {
        clear();
        // After clear() this side is empty, so the swap leaves the source empty.
        swap(other);
    }
    return *this;
}

ByteBuffer::~ByteBuffer() { std::free(data_); }

void ByteBuffer::clear() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

void ByteBuffer::swap(ByteBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
}

void ByteBuffer::copyFrom(const void* source, size_t size) {
    clear();
    // A null source also leaves the buffer empty, and so does a failed malloc below.
    if (size == 0 || !source) return;
    data_ = static_cast<uint8_t*>(std::malloc(size));
    if (!data_) return;
    std::memcpy(data_, source, size);
    size_ = size;
}

void ByteBuffer::adopt(void* block, size_t size) {
    // Adopting the block already held must not free it.
    if (block != data_) std::free(data_);
    data_ = static_cast<uint8_t*>(block);
    size_ = block ? size : 0;
}

void ByteBuffer::consumeFront(size_t n) {
    if (n == 0) return;
    if (n >= size_) {
        clear();
        return;
    }
    // Example: size 10 and n 3 move bytes 3..9 down to 0..6, and size becomes 7. memmove is used
    // because the ranges overlap.
    std::memmove(data_, data_ + n, size_ - n);
    size_ -= n;
}

}  // namespace nimbo
