#pragma once
// Styled text: a UTF-8 string with attribute runs over ranges counted in UTF-16 units.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

struct Shadow {
    Color color = Color::black().withAlpha(1.0 / 3);
    Size offset{0, -3};
    double blurRadius = 0;
    bool operator==(const Shadow&) const = default;
};

struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    std::optional<Shadow> shadow;
    std::optional<double> kern;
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
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, const TextAttributes& attributes = {});

    const std::string& string() const { return text_; }
    // Length in UTF-16 units.
    std::size_t length() const { return length_; }
    const std::vector<Run>& runs() const { return runs_; }
    // Adds attributes to a range (clamped to the text).
    void addAttributes(std::size_t location, std::size_t length, const TextAttributes& attributes);
    void append(const AttributedString& other);
    // The merged attributes at a UTF-16 index.
    TextAttributes attributesAt(std::size_t index) const;
    bool operator==(const AttributedString&) const = default;

private:
    std::string text_;
    std::size_t length_ = 0;
    std::vector<Run> runs_;
};

}  // namespace ui
