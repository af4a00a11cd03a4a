#pragma once
// A label: plain or attributed text in a font and colour, aligned, on a number of lines,
// truncated at its end when it does not fit.
#include <optional>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace ui {

class Label : public View {
public:
    UI_VIEW_CLASS(Label, View)
    explicit Label(const Rect& frame = {});

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    // The attributed text, when one was set (setting plain text clears it).
    const std::optional<AttributedString>& attributedText() const { return attributed_; }
    void setAttributedText(const AttributedString& text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    // 0: as many lines as needed.
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n);
    // Whether the label's owner gave it a limit of lines (a count above 0): a text cut at
    // that limit is cut by design, while a label left at its default line, or unlimited,
    // is meant to show its whole text.
    bool hasLineLimit() const { return lineLimitSet_ && lines_ > 0; }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode m) { lineBreakMode_ = m; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool a) { adjustsFontSize_ = a; }
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double f) { minimumScaleFactor_ = f; }

    // The lines shown in the current bounds, the last one truncated with "…" when the
    // text does not fit (for the renderer and the dump).
    std::vector<std::string> displayedLines() const;
    bool isTruncated() const;
    // The attributed text as drawn, when one was set: a label of one line that cuts its
    // tail shows the beginning that fits and "…" (in the attributes of the last character
    // kept), as displayedLines() says; other labels show it whole.
    std::optional<AttributedString> displayedAttributedText() const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void dumpProperties(DumpProperties& out) const override;
    std::string displayText() const override { return text_; }

private:
    std::optional<Font> uniformFont() const;
    Font measuringFont() const;
    // The lines of the text at the width, the first `limit` of them (0: all); `more` tells
    // whether text follows them.
    std::vector<std::string> allLines(double width, std::size_t limit = 0, bool* more = nullptr) const;

    std::string text_;
    std::optional<AttributedString> attributed_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    int lines_ = 1;
    bool lineLimitSet_ = false;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
};

}  // namespace ui
