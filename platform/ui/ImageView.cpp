#include "platform/ui/ImageView.h"

#include <cmath>

#include "platform/foundation/Clock.h"

namespace ui {

namespace {
WebImageLoader& webLoader() {
    static WebImageLoader loader;
    return loader;
}
}  // namespace

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(ImagePtr image) : View(image ? Rect{{0, 0}, image->size()} : Rect{}) {
    setUserInteractionEnabled(false);
    if (!image) missingPicture_ = Image::takeLastMissedName();
    image_ = std::move(image);
}

void ImageView::setImage(ImagePtr image) {
    if (image || image_) {
        // A picture shown, or one taken away on purpose: nothing is missing.
        missingPicture_.clear();
    } else if (std::string name = Image::takeLastMissedName(); !name.empty()) {
        missingPicture_ = std::move(name);
    }
    image_ = std::move(image);
}

double ImageView::animationDuration() const {
    if (animationDuration_ > 0) return animationDuration_;
    return animationImages_.size() / 30.0;
}

void ImageView::startAnimating() {
    if (animationImages_.empty()) return;
    animationStart_ = foundation::Clock::current().now();
}

void ImageView::stopAnimating() { animationStart_ = -1; }

bool ImageView::isAnimating() const {
    if (animationStart_ < 0 || animationImages_.empty()) return false;
    if (animationRepeatCount_ <= 0) return true;
    double elapsed = foundation::Clock::current().now() - animationStart_;
    return elapsed < animationDuration() * animationRepeatCount_;
}

ImagePtr ImageView::displayedImage() const {
    if (isAnimating()) {
        double d = animationDuration();
        double elapsed = foundation::Clock::current().now() - animationStart_;
        double phase = d > 0 ? std::fmod(elapsed, d) / d : 0;
        auto index = static_cast<std::size_t>(phase * animationImages_.size());
        if (index >= animationImages_.size()) index = animationImages_.size() - 1;
        return animationImages_[index];
    }
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

void ImageView::setImageWithURL(const std::string& url, ImagePtr placeholder) {
    imageURL_ = url;
    setImage(placeholder);
    auto loader = webLoader();
    auto self = sharedSelf<ImageView>();
    if (loader && self) loader(self, url, placeholder);
}

void ImageView::setWebImageLoader(WebImageLoader loader) { webLoader() = std::move(loader); }

Size ImageView::sizeThatFits(Size) const {
    auto img = displayedImage();
    return img ? img->size() : Size{0, 0};
}

Size ImageView::intrinsicContentSize() const {
    auto img = displayedImage();
    return img ? img->size() : Size{-1, -1};
}

void ImageView::dumpProperties(DumpProperties& out) const {
    auto img = displayedImage();
    if (img) {
        std::string name = img->name();
        if (name.empty()) {
            name.append("<").append(formatNumber(img->size().width)).append("x");
            name.append(formatNumber(img->size().height)).append(">");
        }
        out.add("image", name);
    } else if (!missingPicture_.empty()) {
        out.add("missing", missingPicture_);
    }
    if (!imageURL_.empty()) out.add("url", imageURL_);
    if (!animationImages_.empty()) out.add("frames", std::to_string(animationImages_.size()));
    if (isAnimating()) out.add("animating", "true");
}

}  // namespace ui
