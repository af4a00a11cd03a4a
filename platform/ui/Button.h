#pragma once
// A button: per-state title, attributed title, title colour, image and background image;
// content, title and image insets; actions through Control. A small button can take
// touches in an area grown beyond its frame.
#include <map>
#include <optional>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

enum class ButtonType { Custom, System };

class Button : public Control {
public:
    UI_VIEW_CLASS(Button, Control)
    explicit Button(const Rect& frame = {}, ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> create(ButtonType type = ButtonType::Custom);
    ButtonType buttonType() const { return type_; }

    // Per-state values. A state without its own value uses the normal state's.
    void setTitle(const std::string& title, unsigned state = ControlStateNormal);
    std::string titleForState(unsigned state) const;
    void setAttributedTitle(const AttributedString& title, unsigned state = ControlStateNormal);
    std::optional<AttributedString> attributedTitleForState(unsigned state) const;
    void setTitleColor(Color color, unsigned state = ControlStateNormal);
    Color titleColorForState(unsigned state) const;
    void setImage(ImagePtr image, unsigned state = ControlStateNormal);
    ImagePtr imageForState(unsigned state) const;
    void setBackgroundImage(ImagePtr image, unsigned state = ControlStateNormal);
    ImagePtr backgroundImageForState(unsigned state) const;

    std::string currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    ImagePtr currentImage() const { return imageForState(state()); }
    ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }
    // The names of the bundle pictures the current state was given and that are not in the
    // bundle (see ImageView::missingPicture).
    std::vector<std::string> missingPictures() const;

    // The label and image view inside the button (made on first use).
    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(EdgeInsets e);
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets e);
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets e);
    // How far beyond the bounds, on each side, a touch still hits the button.
    EdgeInsets touchAreaInsets() const { return touchAreaInsets_; }
    void setTouchAreaInsets(EdgeInsets e) { touchAreaInsets_ = e; }
    bool pointInside(Point point, const Event* event) const override;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({0, 0}); }
    void dumpProperties(DumpProperties& out) const override;
    std::string displayText() const override { return currentTitle(); }

protected:
    void stateDidChange() override;

private:
    template <class T>
    static const T* lookup(const std::map<unsigned, T>& m, unsigned state);
    void updateContent();
    Size titleSize() const;

    ButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, AttributedString> attributedTitles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, ImagePtr> images_;
    std::map<unsigned, ImagePtr> backgroundImages_;
    std::map<unsigned, std::string> missingImages_;
    std::map<unsigned, std::string> missingBackgrounds_;
    std::shared_ptr<ImageView> backgroundView_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<Label> titleLabel_;
    EdgeInsets contentInsets_, titleInsets_, imageInsets_, touchAreaInsets_;
};

}  // namespace ui
