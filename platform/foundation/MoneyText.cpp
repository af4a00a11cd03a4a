#include "platform/foundation/MoneyText.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/Trim.h"

namespace foundation::money {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What the log shows of a rejected price: its first characters, without line breaks.
std::string shortForm(std::string_view s) {
    constexpr std::size_t kShown = 32;
    std::string out(s.substr(0, kShown));
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    if (s.size() > kShown) out += "…";
    return out;
}

}  // namespace

std::optional<std::string> text(std::string_view price) {
    const std::string kept = trimmed(price);
    const std::string_view s = kept;
    const std::size_t point = s.find('.');
    std::string_view whole = s.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!std::all_of(whole.begin(), whole.end(), isDigit) || !std::all_of(fraction.begin(), fraction.end(), isDigit))
        return std::nullopt;
    while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
    if (whole.size() > kMaxWholeDigits) return std::nullopt;
    std::string out = whole.empty() ? std::string("0") : std::string(whole);
    if (!fraction.empty()) out += "." + std::string(fraction.substr(0, 2));
    return out;
}

bool isAmount(std::string_view amount) {
    if (amount.empty() || trimmed(amount).size() != amount.size() || !text(amount)) return false;
    // Money is counted in fen: a digit past the second decimal other than 0 would be shown
    // cut ("6.001" reads 6.00) and charged rounded up, so it is no amount.
    const std::size_t point = amount.find('.');
    if (point != std::string_view::npos && amount.size() - point - 1 > 2) {
        const std::string_view pastFen = amount.substr(point + 3);
        if (!std::all_of(pastFen.begin(), pastFen.end(), [](char c) { return c == '0'; })) return false;
    }
    // Nothing to pay is no price: an order of 0 buys for nothing, and no pay centre takes it.
    return amount.find_first_of("123456789") != std::string_view::npos;
}

std::optional<std::string> text(const std::optional<std::string>& price, std::string_view field) {
    if (!price) return std::nullopt;
    auto money = text(*price);
    if (!money && !trimmed(*price).empty())
        log(LogLevel::Warning, "money", "\"" + std::string(field) + "\" is no price: " + shortForm(*price));
    return money;
}

std::string figure(const std::optional<std::string>& amount, std::string_view field) {
    return text(amount, field).value_or(kNoFigure);
}

}  // namespace foundation::money
