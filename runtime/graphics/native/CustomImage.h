#pragma once
// CustomImage: compressed texture data handed in by the script (nrAddCustomImageData),
// kept in the process-wide custom-image table until a bitmap data's texture is made from
// it or the renderer goes.
#include <cstddef>
#include <cstdint>

#include "runtime/core/foundation/ByteBuffer.h"

namespace nimbo {

struct CustomImage {
    ByteBuffer bytes;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t mipmapCount = 0;
    std::int32_t format = 0;
};

namespace CustomImages {

// Copies the bytes into a new custom image and returns its id.
std::int32_t add(const void* bytes, size_t size, std::int32_t width, std::int32_t height, std::int32_t mipmapCount,
                 std::int32_t format);
// The custom image under the id, or none.
CustomImage* find(std::int64_t id);
// Removes and frees it; an id naming none is logged.
void remove(std::int64_t id);
// Frees every custom image and empties the table.
void clear();

}  // namespace CustomImages

}  // namespace nimbo
