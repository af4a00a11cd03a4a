#pragma once
// An owned block of bytes from the C allocator. Movable (the source is left empty) and
// swappable, never copied implicitly.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nimbo {

class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ~ByteBuffer();

    void clear();
    void swap(ByteBuffer& other) noexcept;
    // Replaces the contents with a copy of size bytes; size 0 leaves the buffer empty.
    void copyFrom(const void* source, size_t size);
    // Takes ownership of a block from the C allocator.
    void adopt(void* block, size_t size);
    // Drops the first n bytes, keeping the allocation; n >= size empties the buffer.
    void consumeFront(size_t n);

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool isNull() const { return data_ == nullptr || size_ == 0; }
    std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

inline void swap(ByteBuffer& a, ByteBuffer& b) noexcept { a.swap(b); }

}  // namespace nimbo
