#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

namespace ui {

Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type) {
    titleColors_[ControlStateNormal] = type == ButtonType::System ? Color::rgb255(0, 122, 255) : Color::whiteColor();
    if (type == ButtonType::System) titleColors_[ControlStateDisabled] = Color::white(0.6);
    backgroundView_ = make<ImageView>();
    backgroundView_->setHidden(true);
    backgroundView_->setInternalSubview(true);
    addSubview(backgroundView_);
}

std::shared_ptr<Button> Button::create(ButtonType type) { return make<Button>(Rect{}, type); }

template <class T>
const T* Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
    auto it = m.find(state);
    if (it != m.end()) return &it->second;
    // Highlighted while selected falls back to selected, then to normal.
    if (state & ControlStateSelected) {
        it = m.find(ControlStateSelected);
        if (it != m.end()) return &it->second;
    }
    it = m.find(ControlStateNormal);
    return it != m.end() ? &it->second : nullptr;
}

void Button::setTitle(const std::string& title, unsigned state) {
    titles_[state] = title;
    updateContent();
}

std::string Button::titleForState(unsigned state) const {
    if (auto a = lookup(attributedTitles_, state)) return a->string();
    auto t = lookup(titles_, state);
    return t ? *t : std::string();
}

void Button::setAttributedTitle(const AttributedString& title, unsigned state) {
    attributedTitles_[state] = title;
    updateContent();
}

std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const {
    if (auto a = lookup(attributedTitles_, state)) return *a;
    return std::nullopt;
}

void Button::setTitleColor(Color color, unsigned state) {
    titleColors_[state] = color;
    updateContent();
}

Color Button::titleColorForState(unsigned state) const {
    auto c = lookup(titleColors_, state);
    return c ? *c : Color::whiteColor();
}

void Button::setImage(ImagePtr image, unsigned state) {
    // A picture taken away on purpose leaves nothing missing.
    auto old = images_.find(state);
    const bool removed = old != images_.end() && old->second;
    missingImages_[state] = image || removed ? std::string() : Image::takeLastMissedName();
    images_[state] = std::move(image);
    updateContent();
}

ImagePtr Button::imageForState(unsigned state) const {
    auto i = lookup(images_, state);
    return i ? *i : nullptr;
}

void Button::setBackgroundImage(ImagePtr image, unsigned state) {
    auto old = backgroundImages_.find(state);
    const bool removed = old != backgroundImages_.end() && old->second;
    missingBackgrounds_[state] = image || removed ? std::string() : Image::takeLastMissedName();
    backgroundImages_[state] = std::move(image);
    updateContent();
}

ImagePtr Button::backgroundImageForState(unsigned state) const {
    auto i = lookup(backgroundImages_, state);
    return i ? *i : nullptr;
}

std::shared_ptr<Label> Button::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = make<Label>();
        titleLabel_->setFont(Font::systemFont(15));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setInternalSubview(true);
        addSubview(titleLabel_);
        updateContent();
    }
    return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
    if (!imageView_) {
        imageView_ = make<ImageView>();
        imageView_->setInternalSubview(true);
        insertSubviewAbove(imageView_, backgroundView_.get());
        updateContent();
    }
    return imageView_;
}

void Button::setContentEdgeInsets(EdgeInsets e) {
    contentInsets_ = e;
    setNeedsLayout();
}
void Button::setTitleEdgeInsets(EdgeInsets e) {
    titleInsets_ = e;
    setNeedsLayout();
}
void Button::setImageEdgeInsets(EdgeInsets e) {
    imageInsets_ = e;
    setNeedsLayout();
}

bool Button::pointInside(Point point, const Event*) const {
    const EdgeInsets& e = touchAreaInsets_;
    return bounds().insetBy(EdgeInsets{-e.top, -e.left, -e.bottom, -e.right}).contains(point);
}

void Button::stateDidChange() { updateContent(); }

void Button::updateContent() {
    unsigned s = state();
    std::string title = titleForState(s);
    if (!title.empty() && !titleLabel_) {
        titleLabel();
        return;  // titleLabel() calls back here
    }
    if (titleLabel_) {
        if (auto a = attributedTitleForState(s)) titleLabel_->setAttributedText(*a);
        else titleLabel_->setText(title);
        titleLabel_->setTextColor(titleColorForState(s));
        titleLabel_->setHidden(title.empty());
    }
    ImagePtr image = imageForState(s);
    if (image && !imageView_) {
        imageView();
        return;
    }
    if (imageView_) {
        imageView_->setImage(image);
        imageView_->setHidden(!image);
    }
    ImagePtr bg = backgroundImageForState(s);
    backgroundView_->setImage(bg);
    backgroundView_->setHidden(!bg);
    setNeedsLayout();
}

Size Button::titleSize() const {
    if (!titleLabel_ || titleLabel_->text().empty()) return {0, 0};
    return titleLabel_->sizeThatFits({0, 0});
}

void Button::layoutSubviews() {
    Rect b = bounds();
    backgroundView_->setFrame(b);
    Rect content = b.insetBy(contentInsets_);
    ImagePtr image = currentImage();
    Size is = image ? image->size() : Size{0, 0};
    // An image larger than the content rectangle is scaled down to fit it, keeping its shape.
    Size room{std::max(0.0, content.size.width - imageInsets_.left - imageInsets_.right),
              std::max(0.0, content.size.height - imageInsets_.top - imageInsets_.bottom)};
    if (is.width > room.width || is.height > room.height) {
        double k = std::min(is.width > 0 ? room.width / is.width : 1, is.height > 0 ? room.height / is.height : 1);
        is = {is.width * k, is.height * k};
    }
    Size ts = titleSize();
    // The title gets what the image leaves of the content width.
    ts.width = std::max(0.0, std::min(ts.width, content.size.width - is.width));
    double total = is.width + ts.width;
    double x = content.origin.x + (content.size.width - total) / 2;
    if (imageView_) {
        Rect r{x, content.origin.y + (content.size.height - is.height) / 2, is.width, is.height};
        r = r.offsetBy((imageInsets_.left - imageInsets_.right) / 2, (imageInsets_.top - imageInsets_.bottom) / 2);
        imageView_->setFrame(r);
    }
    if (titleLabel_) {
        Rect r{x + is.width, content.origin.y + (content.size.height - ts.height) / 2, ts.width, ts.height};
        r = r.offsetBy((titleInsets_.left - titleInsets_.right) / 2, (titleInsets_.top - titleInsets_.bottom) / 2);
        titleLabel_->setFrame(r);
    }
}

Size Button::sizeThatFits(Size) const {
    ImagePtr image = currentImage();
    Size is = image ? image->size() : Size{0, 0};
    Size ts = titleSize();
    ImagePtr bg = currentBackgroundImage();
    double w = is.width + ts.width + contentInsets_.left + contentInsets_.right;
    double h = std::max(is.height, ts.height) + contentInsets_.top + contentInsets_.bottom;
    if (bg) {
        w = std::max(w, bg->size().width);
        h = std::max(h, bg->size().height);
    }
    return {w, h};
}

std::vector<std::string> Button::missingPictures() const {
    std::vector<std::string> names;
    for (const auto* missing : {lookup(missingImages_, state()), lookup(missingBackgrounds_, state())})
        if (missing && !missing->empty()) names.push_back(*missing);
    return names;
}

void Button::dumpProperties(DumpProperties& out) const {
    std::string title = currentTitle();
    if (!title.empty()) out.add("title", title);
    if (auto img = currentImage()) out.add("image", img->name().empty() ? "<image>" : img->name());
    if (auto bg = currentBackgroundImage()) out.add("background", bg->name().empty() ? "<image>" : bg->name());
    for (const auto& name : missingPictures()) out.add("missing", name);
    Control::dumpProperties(out);
}

}  // namespace ui
