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

// How a resizable image fills the parts between its caps.
enum class ImageResizingMode { Tile, Stretch };
// How an image is drawn: as it is, or as a template (its shape filled with the tint
// colour of the view that shows it). Automatic draws it as it is.
enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

class Image {
public:
    Image(int pixelWidth, int pixelHeight, double scale, std::vector<std::uint8_t> rgba, std::string name = {});
    Image(const Image&) = default;
    Image(Image&&) = default;
    Image& operator=(const Image&) = default;
    Image& operator=(Image&&) = default;
    virtual ~Image() = default;

    // A named image, cached by name; null when there is none.
    static std::shared_ptr<Image> named(const std::string& name);
    // The name the last lookup by name of this thread asked for, when it found nothing and
    // no view took the name yet ("" else). A view given a null image takes it, so a screen
    // names the picture it lacks (image views and buttons show it in the tree's dump).
    static std::string takeLastMissedName();
    // Every name looked up and not found, each once, in the order of its first miss.
    static std::vector<std::string> missedNames();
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
    // The memory its pixels take (an animation's: every frame's).
    virtual std::size_t byteCount() const { return pixels_.size(); }
    void setName(std::string name) { name_ = std::move(name); }
    // The colour of one pixel (transparent outside the image).
    Color pixelAt(int x, int y) const;

    // ---- drawing variants (the pixels are shared with this image)
    // The image with cap insets (points): drawn at another size its corners keep their size,
    // its edges fill their length and the centre both ways, tiled or stretched.
    std::shared_ptr<Image> resizableImageWithCapInsets(EdgeInsets capInsets,
                                                       ImageResizingMode mode = ImageResizingMode::Tile) const;
    bool isResizable() const { return resizable_; }
    EdgeInsets capInsets() const { return capInsets_; }
    ImageResizingMode resizingMode() const { return resizingMode_; }
    std::shared_ptr<Image> imageWithRenderingMode(ImageRenderingMode mode) const;
    ImageRenderingMode renderingMode() const { return renderingMode_; }

    // The image drawn into a rectangle of the size (points) at the scale: resizable images by
    // their caps, others scaled to fill. Null for an empty size.
    std::shared_ptr<Image> drawnAtSize(Size size, double scale) const;
    // The image's shape (its alpha) filled with the colour.
    std::shared_ptr<Image> filledWithColor(Color color) const;
    // PNG bytes of the pixels ("" when the image is empty).
    std::string pngData() const;

private:
    int pixelWidth_;
    int pixelHeight_;
    double scale_;
    std::vector<std::uint8_t> pixels_;
    std::string name_;
    bool resizable_ = false;
    EdgeInsets capInsets_;
    ImageResizingMode resizingMode_ = ImageResizingMode::Tile;
    ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
};

using ImagePtr = std::shared_ptr<Image>;

}  // namespace ui
