#pragma once
// A resolved typeface (internal to platform/text): the faces tried in order for each
// character, the traits asked for, and where to look for characters none of them has.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/Font.h"
#include "platform/text/FontFace.h"

namespace text::detail {

// Finds a face for a character that no face of a typeface has (the system's choice).
class FallbackSource {
public:
    virtual ~FallbackSource() = default;
    virtual std::shared_ptr<const FontFace> faceFor(char32_t codepoint) = 0;
};

class Typeface {
public:
    Typeface(std::vector<std::shared_ptr<const FontFace>> chain, FontWeight weight, bool italic,
             std::shared_ptr<FallbackSource> fallback);

    const FontFace& primary() const { return *chain_.front(); }
    const std::vector<std::shared_ptr<const FontFace>>& chain() const { return chain_; }
    FontWeight weight() const { return weight_; }
    bool wantsBold() const {
        return weight_ == FontWeight::Semibold || weight_ == FontWeight::Bold || weight_ == FontWeight::Heavy;
    }
    bool wantsHeavy() const { return weight_ == FontWeight::Heavy; }
    bool wantsItalic() const { return italic_; }

    // The face that shows the character: the first of the chain that has it, else the
    // fallback source's, else the primary (which shows its missing-glyph box); the primary
    // for a control character.
    std::shared_ptr<const FontFace> faceFor(char32_t codepoint) const;

private:
    std::vector<std::shared_ptr<const FontFace>> chain_;
    FontWeight weight_;
    bool italic_;
    std::shared_ptr<FallbackSource> fallback_;
};

// Decodes one character of UTF-8 at pos and moves pos past it; an invalid or truncated
// sequence gives one U+FFFD and moves past the bytes that began it.
char32_t decodeUtf8(std::string_view text, size_t& pos);

// What a character of a text is shaped and broken as: a tab (a server's text may hold one)
// is a space, as the web's canvas draws it, where a face would draw the missing-glyph box of
// a control character.
inline char32_t shownCharacter(char32_t cp) {
    return cp == U'\t' ? U' ' : cp;
}

}  // namespace text::detail
