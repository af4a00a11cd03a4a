#pragma once
// An image view: a bundle image (or any image), a highlighted image, a sequence of
// animation frames on the clock, and a slot for an image loaded from a URL by the
// installed web image loader.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

class ImageView;

// Loads a URL's image into an image view (the image download and cache layer installs
// one). It shows the placeholder first and sets the image when the download arrives.
using WebImageLoader = std::function<void(const std::shared_ptr<ImageView>& view, const std::string& url,
                                          const ImagePtr& placeholder)>;

class ImageView : public View {
public:
    UI_VIEW_CLASS(ImageView, View)
    explicit ImageView(const Rect& frame = {});
    explicit ImageView(ImagePtr image);

    const ImagePtr& image() const { return image_; }
    virtual void setImage(ImagePtr image);
    const ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImagePtr image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }

    // Frames shown one after another over animationDuration (default: 1/30 s per frame),
    // animationRepeatCount times (0: forever).
    const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<ImagePtr> images) { animationImages_ = std::move(images); }
    double animationDuration() const;
    void setAnimationDuration(double d) { animationDuration_ = d; }
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int n) { animationRepeatCount_ = n; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
    // The image shown now: the current animation frame while animating, else the
    // highlighted or plain image.
    virtual ImagePtr displayedImage() const;

    // The web image slot: asks the installed loader for the URL, showing the placeholder
    // meanwhile; without a loader only the placeholder shows.
    void setImageWithURL(const std::string& url, ImagePtr placeholder = nullptr);
    const std::string& imageURL() const { return imageURL_; }
    static void setWebImageLoader(WebImageLoader loader);
    // Whether the URL slot wants every frame of an animated image (decoded as an
    // AnimatedImage), not only the first.
    virtual bool playsAnimatedImages() const { return false; }

    // The name of the bundle picture the view was given and that is not in the bundle ("" when
    // it shows what it was given): set when the view gets a null image right after a lookup
    // by name found nothing.
    const std::string& missingPicture() const { return missingPicture_; }

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void dumpProperties(DumpProperties& out) const override;

private:
    ImagePtr image_;
    std::string missingPicture_;
    ImagePtr highlightedImage_;
    bool highlighted_ = false;
    std::vector<ImagePtr> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    double animationStart_ = -1;
    std::string imageURL_;
};

}  // namespace ui
