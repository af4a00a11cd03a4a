#pragma once
// Prices and amounts as the screens show them. What a server or a game sends as a price is
// text (or a number written as text): it is money only when it is a plain decimal number,
// digits with at most one point, of at most eight whole digits. Anything else ("0x10",
// "inf", "1e300", "9223372036854775808", "-6", a word) is no price and is not shown as one.
//
// Money is shown with at most two decimals, cut (never rounded up) after the second, the
// decimals kept as sent within those two: "6" reads 6, "5.40" reads 5.40, "6." reads 6,
// ".5" reads 0.5, "006" reads 6 and "6.00000000000000000001" reads 6.00.
#include <optional>
#include <string>
#include <string_view>

namespace foundation::money {

// The largest whole part a price may have: eight digits (under 100,000,000).
inline constexpr std::size_t kMaxWholeDigits = 8;

// The text of the price as money, or nothing when it is no price.
std::optional<std::string> text(std::string_view price);
// The same for a price that may be missing or empty (nothing then). When it is sent but is
// no price, the log names the field ("money", "gift_money") and a short form of it.
std::optional<std::string> text(const std::optional<std::string>& price, std::string_view field);
// Whether a text is an amount an order may carry: a price with nothing around it (no white
// space) of at least a fen, as every SDK that places or pays an order reads it. " 6 ", "+6",
// "6元", "1e1", "-6", digits of other scripts, a part of a fen ("6.001") and nothing to pay
// ("0", "0.00") are none.
bool isAmount(std::string_view amount);
// An amount inside a line of text ("累计充值：%@元"): its money text, or kNoFigure when it
// is missing or no number (logged as above), so the line reads as a figure not known
// ("累计充值：--元") rather than a broken sentence.
inline constexpr const char* kNoFigure = "--";
std::string figure(const std::optional<std::string>& amount, std::string_view field);

}  // namespace foundation::money
