#pragma once
// The platform text layout's font for a toolkit font (the system face when the named one
// is missing).
#include "platform/text/Font.h"
#include "platform/ui/Font.h"

namespace ui {

text::Font platformFont(const Font& font);

}  // namespace ui
