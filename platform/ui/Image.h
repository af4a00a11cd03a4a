#pragma once
// An image: RGBA pixels (straight alpha) with a scale; its size is in points. Images by
// name come from the main bundle (and extra folders), the variant for the screen's scale
// first ("name@3x.png", "@2x", then the plain file), or from a provider the host installs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class Image {
public:
    Image(int pixelWidth, int pixelHeight, double scale, std::vector<std::uint8_t> rgba, std::string name = {});

    // A named image, cached by name; null when there is none.
    static std::shared_ptr<Image> named(const std::string& name);
    using NamedProvider = std::function<std::shared_ptr<Image>(const std::string& name)>;
    // Replaces the lookup by name (null restores the folder search); clears the cache.
    static void setNamedProvider(NamedProvider provider);
    // Folders searched after the main bundle by the default lookup, in order.
    static void addSearchPath(const std::string& folder);
    static void clearSearchPaths();

    // A 1 x 1 (or the given size) image of one colour, at scale 1.
    static std::shared_ptr<Image> withColor(Color color, Size size = {1, 1});
    // Decodes PNG, JPEG, GIF (first frame) and the other formats the decoder knows; null on failure.
    static std::shared_ptr<Image> fromData(const std::uint8_t* data, std::size_t size, double scale = 1,
                                           std::string name = {});
    static std::shared_ptr<Image> fromFile(const std::string& path, double scale = 1);

    Size size() const { return {pixelWidth_ / scale_, pixelHeight_ / scale_}; }
    double scale() const { return scale_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The colour of one pixel (transparent outside the image).
    Color pixelAt(int x, int y) const;

private:
    int pixelWidth_;
    int pixelHeight_;
    double scale_;
    std::vector<std::uint8_t> pixels_;
    std::string name_;
};

using ImagePtr = std::shared_ptr<Image>;

}  // namespace ui
