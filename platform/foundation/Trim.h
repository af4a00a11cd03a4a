#pragma once
// Trimming of ASCII white space from both ends of a text.
#include <string>
#include <string_view>

namespace foundation {

// Spaces, tabs, CR and LF: what ends a line of a header, a form or a scenario.
inline constexpr std::string_view kLineSpace = " \t\r\n";
// Every ASCII white space character, vertical tab and form feed too.
inline constexpr std::string_view kAsciiWhitespace = " \t\n\v\f\r";

// The text without the leading and trailing bytes that are in `strip`.
std::string trimmed(std::string_view text, std::string_view strip = kLineSpace);

}  // namespace foundation
