#pragma once
// A blur view: a plain view that records its effect style, drawn as the style's translucent
// tint over what lies behind it.
#include "platform/ui/View.h"

namespace ui {

enum class BlurEffectStyle { ExtraLight = 0, Light = 1, Dark = 2, Regular = 4, Prominent = 5 };

class VisualEffectView : public View {
public:
    UI_VIEW_CLASS(VisualEffectView, View)
    explicit VisualEffectView(BlurEffectStyle style = BlurEffectStyle::Dark, const Rect& frame = {})
        : View(frame), style_(style) {}
    BlurEffectStyle effectStyle() const { return style_; }
    void setEffectStyle(BlurEffectStyle s) { style_ = s; }
    void dumpProperties(DumpProperties& out) const override { out.add("blur", std::to_string(static_cast<int>(style_))); }

private:
    BlurEffectStyle style_;
};

}  // namespace ui
