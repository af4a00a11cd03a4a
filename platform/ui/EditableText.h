#pragma once
// The text, selection and marked (composing) range that text fields and text views edit.
// Ranges count UTF-16 units.
#include <optional>
#include <string>

#include "platform/foundation/Utf16.h"

namespace ui {

struct EditableText {
    std::string text;
    foundation::TextRange selection;
    std::optional<foundation::TextRange> marked;

    std::size_t length() const { return foundation::utf16::length(text); }
    // Where typed text goes: the marked text, else the selection.
    foundation::TextRange insertionRange() const;
    // What a backspace removes: the selection, else the character before the caret.
    foundation::TextRange deletionRange() const;
    // Replaces the range (clamped to the text) and puts the caret after the new text.
    void replace(foundation::TextRange range, const std::string& with);
    // Replaces the whole text, caret at the end, nothing marked.
    void reset(const std::string& newText);

    // A change a key asks for: the range replaced, the new text, whether it stays marked
    // (and where the caret goes inside it).
    struct Edit {
        foundation::TextRange range;
        std::string text;
        bool marked = false;
        foundation::TextRange caretInMarked;
    };
    // Typed or committed text (invalid UTF-8 mended).
    Edit insertion(const std::string& typed) const;
    // A backspace; none when there is nothing before the caret.
    std::optional<Edit> backspace() const;
    // Marked text replacing the composition; an empty text ends the composition (none when
    // nothing was marked).
    std::optional<Edit> composition(const std::string& marked, foundation::TextRange selected) const;
    void apply(const Edit& edit);
    // Keeps the marked text as it stands, caret after it.
    void commitMarked();
};

}  // namespace ui
