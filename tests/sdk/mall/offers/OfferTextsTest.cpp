// The texts the offer features build: countdown keys and times, reward lines and prices.
#include <gtest/gtest.h>

#include "sdk/mall/core/models/ResourceHallModels.h"
#include "sdk/mall/hall/ZelResourceOffer.h"

namespace {

TEST(OfferTextsTest, CountdownTimesAreWholeDaysHoursAndMinutes) {
    struct Case {
        double remaining;
        const char* text;
    } cases[] = {
        {90061, "1天1时1分"}, {59, "0天0时0分"},        {86399.5, "0天23时59分"},
        {86400, "1天0时0分"}, {3600 * 49, "2天1时0分"}, {0, "0天0时0分"},
    };
    // Streaming the remaining seconds names the failing case in the report.
    for (const Case& c : cases) EXPECT_EQ(mall::offerCountdownText(c.remaining), c.text) << c.remaining;
}

TEST(OfferTextsTest, KeysRewardLinesAndPricesComeFromTheOffer) {
    mall::RPList entry;
    entry.ID = "5";
    entry.title = "金币";
    entry.money = "30";
    // The key joins the menu ID, a dash, then the offer's ID and title.
    EXPECT_EQ(mall::offerCountdownKey("11", entry), "11-5金币");
    EXPECT_EQ(mall::offerPriceTitle(entry), "30元激活");

    auto item = [](const char* name, long amount) {
        auto i = std::make_shared<mall::Items>();
        i->name = name;
        i->amount = amount;
        return i;
    };
    // A null item adds no line, and no newline follows the last line.
    EXPECT_EQ(mall::offerRewardLines({item("金币", 100), nullptr, item("钻石", 2)}), "金币 * 100\n钻石 * 2");
    EXPECT_EQ(mall::offerRewardLines({}), "");
}

}  // namespace
