#pragma once
// The platform text layout's font for a toolkit font (the system face when the named one
// is missing).
#include <string>
#include <string_view>

#include "platform/text/Font.h"
#include "platform/ui/Font.h"

namespace ui {

text::Font platformFont(const Font& font);

// A text as the toolkit hands it to the platform's text layout: a tab (a server's text may
// hold one) shows as a space, as the web's canvas draws it, where the layout would draw the
// missing-glyph box of a control character. Byte for byte as long as the text, so that
// offsets into one are offsets into the other.
std::string tabsAsSpaces(std::string_view text);

}  // namespace ui
