#pragma once
// Byte-string helpers shared by the file, cache and graphics code: prefix tests, the
// http(s) and data: tests for URLs, splitting, and the parts of a path. No character-set awareness.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nimbo {

// Case-sensitive prefix test.
bool startsWith(std::string_view text, std::string_view prefix);
// True when the text starts with "http://" or "https://", in any case.
bool isHttpUrl(std::string_view text);
// True when the text is a data: URL: "data:" in any case, after any leading blanks and
// control characters (as a URL is read).
bool isDataUrl(std::string_view text);
// The parts between separators; empty parts are kept (n separators give n + 1 parts).
std::vector<std::string> splitString(std::string_view text, char separator);
// Position of the extension's '.' when it follows the last '/', else the end of the path.
size_t findFileExtension(std::string_view path);
// The text after the last '/'; empty when the path has no '/'.
std::string fileNameOf(std::string_view path);
// The path up to and including its last '/'; empty when it has none.
std::string directoryOf(std::string_view path);

}  // namespace nimbo
