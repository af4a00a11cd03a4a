#pragma once
// Styled text: a UTF-8 string with attribute runs over ranges counted in UTF-16 units.
#include <optional>
#include <string>
#include <vector>

#include <memory>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

struct Shadow {
    Color color = Color::black().withAlpha(1.0 / 3);
    Size offset{0, -3};
    double blurRadius = 0;
    bool operator==(const Shadow&) const = default;
};

class Image;

// Line and paragraph layout of a paragraph.
struct ParagraphStyle {
    double lineSpacing = 0;       // added between the lines of a paragraph
    double paragraphSpacing = 0;  // added after each paragraph
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    double minimumLineHeight = 0;
    bool operator==(const ParagraphStyle&) const = default;
};

// An image standing in the text (as one object-replacement character) with its bounds:
// the origin's y moves it against the baseline (negative: down).
struct TextAttachment {
    std::shared_ptr<Image> image;
    Rect bounds;
    bool operator==(const TextAttachment&) const = default;
};

struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    // A foreground colour made of a repeated image.
    std::shared_ptr<Image> foregroundPatternImage;
    std::optional<Color> backgroundColor;
    std::optional<Shadow> shadow;
    std::optional<double> kern;
    // Stroke: a width in percent of the font size (negative: stroke and fill), its colour
    // (the foreground colour when none).
    std::optional<double> strokeWidth;
    std::optional<Color> strokeColor;
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<std::string> link;
    std::optional<TextAttachment> attachment;
    std::optional<double> baselineOffset;
    bool underline = false;
    bool strikethrough = false;
    bool operator==(const TextAttributes&) const = default;
    // Values set in `o` override these.
    void merge(const TextAttributes& o);
};

class AttributedString {
public:
    struct Run {
        std::size_t location = 0;  // UTF-16 units
        std::size_t length = 0;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, const TextAttributes& attributes = {});
    // One attachment character carrying the image and its bounds.
    static AttributedString withAttachment(const TextAttachment& attachment);
    static constexpr const char* kAttachmentCharacter = "\xEF\xBF\xBC";  // U+FFFC

    const std::string& string() const { return text_; }
    // Length in UTF-16 units.
    std::size_t length() const { return length_; }
    const std::vector<Run>& runs() const { return runs_; }
    // Adds attributes to a range (clamped to the text).
    void addAttributes(std::size_t location, std::size_t length, const TextAttributes& attributes);
    void append(const AttributedString& other);
    // The merged attributes at a UTF-16 index.
    TextAttributes attributesAt(std::size_t index) const;
    // The UTF-16 range of the first occurrence of the text, or none.
    std::optional<std::pair<std::size_t, std::size_t>> rangeOfString(const std::string& text) const;
    // The link at a UTF-16 index, if any.
    std::optional<std::string> linkAt(std::size_t index) const;

    // Measuring through the platform's text layout: each run in its font, attachments as
    // boxes of their bounds, paragraph spacing and line spacing added. maxWidth <= 0: no
    // wrapping. The default font is used where no run sets one.
    Size boundingSize(double maxWidth, const Font& defaultFont = Font::systemFont(12)) const;
    // The room laid above a line that starts at the byte of the text, beside the lines' own
    // heights, as measured above and drawn: none above the first line, the paragraph
    // spacing above the first line of a later paragraph, else the paragraph's line spacing
    // (the paragraph style at the paragraph's first character).
    double spaceAboveLineAt(std::size_t byte) const;
    bool operator==(const AttributedString&) const = default;

private:
    std::string text_;
    std::size_t length_ = 0;
    std::vector<Run> runs_;
};

}  // namespace ui
