#pragma once
// A font: a resolved typeface (a primary face with its per-character fallback faces and the
// requested weight and slant) at one size. Cheap to copy and safe to use from any thread.
// Fonts come from FontRegistry.
#include <memory>
#include <string>

namespace text {

namespace detail {
class Typeface;
}

enum class FontWeight { Regular, Medium, Semibold, Bold, Heavy };

// What a caller asks for. An empty family is the system font; a family that is the absolute
// path of a font file loads that file.
struct FontDescriptor {
    std::string family;
    float size = 12;
    FontWeight weight = FontWeight::Regular;
    bool italic = false;

    static FontDescriptor system(float size, FontWeight weight = FontWeight::Regular) {
        return FontDescriptor{std::string(), size, weight, false};
    }
};

// Vertical metrics at the font's size, in the same units as the size. descent is positive
// (below the baseline); lineHeight = ascent + descent + leading. The em box (emAscent +
// emDescent = the size) is where the web's canvas puts its "top", "middle" and "bottom"
// baselines.
struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float leading = 0;
    float lineHeight = 0;
    float emAscent = 0;
    float emDescent = 0;
};

class Font {
public:
    Font() = default;
    Font(std::shared_ptr<const detail::Typeface> typeface, float size);

    bool isValid() const { return typeface_ != nullptr; }
    // Negative and non-finite sizes count as 0; a font of size 0 measures and draws nothing.
    float size() const { return size_; }
    Font withSize(float size) const { return Font(typeface_, size); }

    FontMetrics metrics() const;
    // The family and PostScript names that the primary face reports.
    std::string familyName() const;
    std::string postScriptName() const;
    // The traits asked for; the faces supply them, or the rasteriser makes them up.
    bool isBold() const;
    bool isItalic() const;
    FontWeight weight() const;
    // Whether the primary face itself is bold or slanted (no synthesis needed).
    bool hasNativeBold() const;
    bool hasNativeItalic() const;

    const std::shared_ptr<const detail::Typeface>& typeface() const { return typeface_; }

private:
    std::shared_ptr<const detail::Typeface> typeface_;
    float size_ = 0;
};

}  // namespace text
