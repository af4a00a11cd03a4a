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
};

}  // namespace ui
