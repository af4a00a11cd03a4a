#pragma once
// A label that folds a long text to one line and says how much room the whole text needs:
// set `w` (the width to lay the text out at), then the text; `rows` and `maxHeight` tell
// the owner how far to unfold it.
#include "platform/ui/Label.h"

namespace channel {

class VTShowLabel : public ui::Label {
public:
    UI_VIEW_CLASS(VTShowLabel, ui::Label)
    using ui::Label::Label;

    // Applies the frame and remembers its x, y and width; any number of lines.
    void setFrame(const ui::Rect& frame) override;
    // Applies the text, shows one line of it at the remembered place and width, and measures
    // the whole text at width `w`.
    void setText(const std::string& text);

    double w() const { return w_; }
    void setW(double w) { w_ = w; }
    // Lines the whole text takes at width `w`.
    int rows() const { return rows_; }
    void setRows(int rows) { rows_ = rows; }
    // The whole text's height at width `w`, rounded up.
    int maxHeight() const { return maxHeight_; }
    void setMaxHeight(int h) { maxHeight_ = h; }
    // The text's height at width `w` as last measured.
    double textHeight() const { return textHeight_; }

private:
    double w_ = 0;
    int rows_ = 0;
    int maxHeight_ = 0;
    double x_ = 0, y_ = 0, width_ = 0;
    double textHeight_ = 0;
};

}  // namespace channel
