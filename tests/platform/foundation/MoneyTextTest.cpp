// Prices read as money: plain decimal numbers of at most eight whole digits, shown with at
// most two decimals as sent; everything else is no price, and the log names its field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/MoneyText.h"

namespace {

namespace money = foundation::money;

TEST(MoneyText, PlainDecimalsReadAsMoneyWithAtMostTwoDecimals) {
    struct Case {
        const char* sent;
        const char* shown;
    } cases[] = {
        {"6", "6"},         {"5.4", "5.4"},     {"5.40", "5.40"},       {"6.", "6"},
        {".5", "0.5"},      {"006", "6"},       {"0", "0"},             {" 30 ", "30"},
        {"6.00000000000000000001", "6.00"},     {"9.999", "9.99"},      {"99999999.99", "99999999.99"},
        {"00000000000012", "12"},
    };
    for (const Case& c : cases) {
        auto shown = money::text(c.sent);
        ASSERT_TRUE(shown) << c.sent;
        EXPECT_EQ(*shown, c.shown) << c.sent;
    }
}

TEST(MoneyText, AnythingElseIsNoPriceAndTheLogNamesTheField) {
    const char* bad[] = {"0x10", "inf", "-inf", "nan", "1e300", "1E3", "9223372036854775808", "100000000",
                         "-6", "+6", "6元", "1.2.3", ".", "", " ", "六", "9.223372036854776e+18"};
    for (const char* sent : bad) EXPECT_FALSE(money::text(sent)) << sent;

    std::vector<std::string> lines;
    auto old = foundation::setLogSink([&](foundation::LogLevel, std::string_view tag, std::string_view text) {
        if (tag == "money") lines.emplace_back(text);
    });
    EXPECT_FALSE(money::text(std::optional<std::string>("0x10"), "gift_money"));
    EXPECT_EQ(money::figure(std::optional<std::string>(std::string(1000, '9')), "total_money"), "--");
    // Missing and empty prices are left out without a word.
    EXPECT_FALSE(money::text(std::optional<std::string>(), "money"));
    EXPECT_EQ(money::figure(std::optional<std::string>(""), "money"), "--");
    EXPECT_EQ(money::figure(std::nullopt, "money"), "--");
    EXPECT_EQ(money::figure(std::optional<std::string>("12.5"), "money"), "12.5");
    foundation::setLogSink(old);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"gift_money\""), std::string::npos);
    EXPECT_NE(lines[0].find("0x10"), std::string::npos);
    EXPECT_NE(lines[1].find("\"total_money\""), std::string::npos);
    EXPECT_LT(lines[1].size(), 100u) << "a long text is cut in the log";
}

// An order's amount is the price exactly as sent: nothing around it, nothing but digits
// and one point, and at least a fen to pay.
TEST(MoneyText, AnOrderAmountIsAPriceWithNothingAroundIt) {
    for (const char* good : {"6", "6.5", "0.01", "6.", "99999999.99", "6.000", "0.010", "10", "007"})
        EXPECT_TRUE(money::isAmount(good)) << good;
    for (const char* bad : {" 6 ", "6 ", "\t6", "\xEF\xBC\x96", "\xD9\xA6", "1e1", "+6", "6元", "-6", ".", "",
                            "100000000", "1.2.3", "6.001", "0.009", "6.0000000001", "0", "0.00", "00", ".0",
                            "0.000"})
        EXPECT_FALSE(money::isAmount(bad)) << bad;
}

}  // namespace
