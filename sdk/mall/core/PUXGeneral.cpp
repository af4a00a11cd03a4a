#include "sdk/mall/core/PUXGeneral.h"

#include <algorithm>
#include <cmath>

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "platform/foundation/Utf16.h"
#include "platform/ui/AttributedString.h"

namespace mall::PUXGeneral {
namespace {

// Byte length of the leading white space and line breaks (the Unicode White_Space set:
// the platform's white-space-and-newline characters).
// (Texts here are far below 2 GB, the reach of the decoder's indices.)
std::size_t leadingSpace(std::string_view text) {
    const auto size = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < size) {
        std::int32_t next = i;
        UChar32 c;
        U8_NEXT(text.data(), next, size, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        i = next;
    }
    return std::size_t(i);
}

std::size_t trailingStart(std::string_view text) {
    std::int32_t end = static_cast<std::int32_t>(text.size());
    while (end > 0) {
        std::int32_t prev = end;
        UChar32 c;
        U8_PREV(text.data(), 0, prev, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = prev;
    }
    return std::size_t(end);
}

bool matchesWhole(const char* pattern, std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    bool matched = icu::RegexPattern::matches(icu::UnicodeString::fromUTF8(pattern),
                                              icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size())),
                                              parseError, status);
    return U_SUCCESS(status) && matched;
}

// Through the measurer in force (the platform's text layout unless a test installed one).
ui::Size measure(std::string_view text, const ui::TextAttributes& attributes, double maxWidth) {
    return ui::TextMeasurer::current().attributedSize(ui::AttributedString(std::string(text), attributes), maxWidth,
                                                     ui::Font::systemFont(12));
}

ui::LineBreakMode lineBreakModeFromNumber(long mode) {
    switch (mode) {
    case 1: return ui::LineBreakMode::CharWrap;
    case 2: return ui::LineBreakMode::Clip;
    case 3: return ui::LineBreakMode::TruncateHead;
    case 4: return ui::LineBreakMode::TruncateTail;
    case 5: return ui::LineBreakMode::TruncateMiddle;
    default: return ui::LineBreakMode::WordWrap;
    }
}

}  // namespace

bool pux_isBeginsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

bool pux_isEndsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

std::string pux_replaceCharcter(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    std::string out;
    std::size_t at = 0;
    for (std::size_t hit; (hit = text.find(from, at)) != std::string_view::npos; at = hit + from.size()) {
        out.append(text.substr(at, hit - at));
        out.append(to);
    }
    out.append(text.substr(at));
    return out;
}

std::string pux_trim(std::string_view text) {
    std::string unified = pux_replaceCharcter(text, "\r\n", "\n");
    std::string_view view = unified;
    std::size_t begin = leadingSpace(view);
    if (begin == view.size()) return {};
    return std::string(view.substr(begin, trailingStart(view) - begin));
}

bool pux_isEmpty(const foundation::Value& value) {
    if (value.isNumber()) return false;
    if (value.isString()) return pux_trim(value.asString()).empty();
    return true;
}

std::string pux_deleteSpecialCharacters(std::string_view text, const foundation::Value& strings) {
    std::string out(text);
    if (!strings.isArray()) return out;
    for (const auto& s : strings.asArray())
        if (s.isString()) out = pux_replaceCharcter(out, s.asString(), "");
    return out;
}

std::string pux_getSubstringFrom(std::string_view text, long from, long to) {
    if (from < 0) from = 0;
    if (to <= from) return {};
    return foundation::utf16::substring(text, {std::size_t(from), std::size_t(to - from)});
}

std::string pux_removeSubString(std::string_view text, std::string_view part) {
    std::size_t at = part.empty() ? std::string_view::npos : text.find(part);
    if (at == std::string_view::npos) return std::string(text);
    return std::string(text.substr(0, at)).append(text.substr(at + part.size()));
}

bool pux_isValidEmail(std::string_view text) {
    return matchesWhole(R"([A-Z0-9a-z\._%+-]+@([A-Za-z0-9-]+\.)+[A-Za-z]{2,4})", text);
}

bool pux_isValidUrl(std::string_view text) { return matchesWhole(R"([a-zA-z]+://[^\s]*)", text); }

std::optional<std::string> pux_getStringFromData(std::string_view bytes) {
    if (!foundation::utf16::isValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
}

long pux_unicodeLengthOfString(std::string_view text) {
    long units = 0;
    for (char16_t unit : foundation::utf16::toUtf16(text)) units += unit > 127 ? 2 : 1;
    return (units + 1) / 2;
}

ui::Size pux_sizeForFont(std::string_view text, const std::optional<ui::Font>& font, ui::Size size, long mode) {
    ui::TextAttributes attributes;
    attributes.font = font.value_or(ui::Font::systemFont(12));
    if (mode != 0) {
        ui::ParagraphStyle style;
        style.lineBreakMode = lineBreakModeFromNumber(mode);
        attributes.paragraphStyle = style;
    }
    return measure(text, attributes, size.width);
}

double pux_heightForFont(std::string_view text, const std::optional<ui::Font>& font, double width) {
    return pux_sizeForFont(text, font, {width, 3.402823466e38}, 0).height;
}

double pux_heightForLines(std::string_view text, const ui::Font& font, double width, int lines) {
    lines = std::max(lines, 1);
    // Four bytes a character at most; a width that is not a number measures the whole text.
    const double bytes = (std::max(width, 0.0) / std::max(font.pointSize * 0.25, 1.0) + 2) * lines * 4;
    std::size_t cut = bytes < static_cast<double>(text.size()) ? static_cast<std::size_t>(bytes) : text.size();
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
    const double height = pux_heightForFont(text.substr(0, cut), font, width);
    return std::min(height, ui::TextMeasurer::current().lineHeight(font) * lines);
}

ui::Size sizeWithString(std::string_view text, const ui::Font& font) {
    ui::TextAttributes attributes;
    attributes.font = font;
    ui::Size size = measure(text, attributes, 0);
    return {std::ceil(size.width), std::ceil(size.height)};
}

}  // namespace mall::PUXGeneral
