#pragma once
// A spinning activity indicator: a view in a colour that is shown while it animates and
// hidden when stopped (hidesWhenStopped, on by default).
#include "platform/ui/View.h"

namespace ui {

class ActivityIndicatorView : public View {
public:
    UI_VIEW_CLASS(ActivityIndicatorView, View)
    explicit ActivityIndicatorView(const Rect& frame = {});

    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    void dumpProperties(DumpProperties& out) const override;

private:
    Color color_ = Color::rgb255(128, 128, 128);
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

}  // namespace ui
