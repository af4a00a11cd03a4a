// The resource hall's cabinet under hostile offers from the mall server's stand-in: a
// 100 kB rule text and reward name, 100,000 rewards and a free-activation wait no countdown
// can hold, in both skins. The hall stays inside the window, its labels keep to what they
// show and it closes on a tap.
#include <string>

#include "BoundsChecks.h"
#include "platform/ui/Image.h"
#include "sdk/mall/hall/ZelResourceCabinetCell.h"
#include "sdk/mall/offers/OffersFixture.h"

namespace malltest {
namespace {

using boundstest::longText;

class HallBoundsTest : public OffersTest {
protected:
    void SetUp() override {
        OffersTest::SetUp();
        // Pictures under any name, so the close button is known by its picture.
        ui::Image::setNamedProvider([](const std::string& name) {
            auto image = ui::Image::withColor(ui::Color::rgb255(200, 100, 50), {10, 10});
            image->setName(name);
            return image;
        });
    }
    void TearDown() override {
        ui::Image::setNamedProvider(nullptr);
        OffersTest::TearDown();
    }
    static ui::ViewPtr closeButton(const ui::View& view) {
        if (auto* b = dynamic_cast<const ui::Button*>(&view)) {
            auto image = b->backgroundImageForState(ui::ControlStateNormal);
            if (image && image->name().find("close") != std::string::npos)
                return std::const_pointer_cast<ui::View>(view.shared_from_this());
        }
        for (const auto& sub : view.subviews())
            if (auto found = closeButton(*sub)) return found;
        return nullptr;
    }
    // An offer whose texts are 100 kB, with 100,000 daily rewards and a wait of 1e300 s.
    static Value hostileOffer(const std::string& id) {
        const std::string text = longText();
        Value o = offer(id, text, 0, 0, 0, 0, 1, 0);
        o.set("rule_content", text);
        o.set("free_times", 1e300);
        o.set("free_items", Value::array({Value::dictionary({{"name", text}, {"amount", 1}, {"icon", ""}})}));
        o.set("items", boundstest::kManyProps);
        return o;
    }
};

TEST_F(HallBoundsTest, TheCabinetWithHostileOffersStaysUsable) {
    for (bool portraitSkin : {false, true}) {
        SCOPED_TRACE(portraitSkin ? "portrait" : "landscape");
        // The hall opens on a plain offer; its cabinet is then bound to the hostile ones as
        // the hall binds a reply (one of 100,000 rewards takes the stand-in and the parser
        // long on a busy machine).
        setReply("/newmenu/index", menuReply(menuData("11", plainOffers(1))));
        hall = openHall({"11"}, portraitSkin);
        ASSERT_TRUE(hall);
        auto cell = contentCell(*hall);
        ASSERT_TRUE(cell);
        const Value list =
            Value::fromJSON(boundstest::withLists(offers({hostileOffer("1"), offer("2", "档2", 0, 0, 0, 0)})));
        cell->binDataWithEventData("11", cache("11", list));
        settle();
        // The wait reads as the longest countdown, not as a number that overflowed.
        auto* land = dynamic_cast<mall::ZelResourceCabinetCell*>(cell.get());
        auto* por = dynamic_cast<mall::ZelPorResourceCabinetCell*>(cell.get());
        ASSERT_TRUE(land || por);
        EXPECT_EQ(land ? land->countLabel()->text() : por->countLabel()->text(), "11574074074天1时46分");

        const std::size_t flags = openFlags.size();
        boundstest::expectUsable(driver, hall->windowView(), closeButton(hall->windowView()));
        settle();
        ASSERT_GT(openFlags.size(), flags);
        EXPECT_EQ(openFlags.back(), "0");
        mall::ZelJHCountdown::resetShareInstance();
    }
}

}  // namespace
}  // namespace malltest
