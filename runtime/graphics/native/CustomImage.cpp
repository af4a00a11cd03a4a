/*
 * Keeps custom images in the renderer's custom-image handle table. add allocates an image, copies
 * the caller's bytes and returns the table id; find looks an id up; remove and clear take images
 * out of the table and delete them. Every image leaving the table through these functions is freed
 * here.
 */
#include "runtime/graphics/native/CustomImage.h"

#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/services/files/HandleTable.h"

namespace nimbo::CustomImages {

std::int32_t add(const void* bytes, size_t size, std::int32_t width, std::int32_t height, std::int32_t mipmapCount,
                 std::int32_t format) {
    auto* image = new CustomImage();
    // Null bytes or a size of 0 leave the byte buffer empty, but the size and format fields are
    // still set.
    if (bytes && size > 0) image->bytes.copyFrom(bytes, size);
    image->width = width;
    image->height = height;
    image->mipmapCount = mipmapCount;
    image->format = format;
    // The table's id is narrowed to int32 on return.
    return static_cast<std::int32_t>(NativeRenderer::customImageTable().add(image));
}

CustomImage* find(std::int64_t id) { return NativeRenderer::customImageTable().get<CustomImage>(id); }

void remove(std::int64_t id) {
    CustomImage* image = find(id);
    if (!image) {
        Log::print(Log::Warning, "%s cannot find pvr Image id = %d! ", "deleteCustomImage", static_cast<int>(id));
        return;
    }
    // The image is taken out of the table before it is freed, so no later lookup can reach a freed
    // image.
    NativeRenderer::customImageTable().remove(id);
    delete image;
}

void clear() {
    HandleTable& table = NativeRenderer::customImageTable();
    std::vector<CustomImage*> images;
    // Pointers are gathered first and deleted only after forEach returns, so the table is never
    // walked while its objects are being freed; reset then empties it.
    table.forEach([&](std::uint32_t, void* object) { images.push_back(static_cast<CustomImage*>(object)); });
    for (CustomImage* image : images) delete image;
    table.reset();
}

}  // namespace nimbo::CustomImages
