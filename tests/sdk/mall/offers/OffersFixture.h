#pragma once
// The offer cells of the resource hall: offers as the server sends them, the menu model
// they bind, and the hall opened on a menu with its content cell, whose reports are
// recorded (and handed on to the window unless a test says otherwise).
#include <string>
#include <vector>

#include "platform/ui/TestDriver.h"
#include "sdk/mall/core/models/ResourceHallModels.h"
#include "sdk/mall/hall/HallFixture.h"

namespace malltest {

// Frames compared in points, allowing for the rounding of scaled design units.
inline void expectRect(const ui::Rect& actual, const ui::Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6);
}

class OffersTest : public HallTest {
protected:
    // An offer; its rewards are "礼<k>" (claim now) and "日<k>" (daily) with amount k + 1.
    static Value offer(const std::string& id, const std::string& title, long open, long buy, long got,
                       long freeTimes, int freeItems = 1, int dailyItems = 2) {
        auto rewards = [](const char* prefix, int n) {
            Value list = Value::array();
            for (int k = 0; k < n; ++k)
                list.append(Value::dictionary(
                    {{"name", prefix + std::to_string(k)}, {"amount", k + 1}, {"icon", ""}}));
            return list;
        };
        return Value::dictionary({{"id", id},
                                  {"title", title},
                                  {"rule_content", "规则" + id},
                                  {"money", "6"},
                                  {"prop_img", ""},
                                  {"is_open", open},
                                  {"is_buy", buy},
                                  {"prop_get", got},
                                  {"free_times", freeTimes},
                                  {"free_items", rewards("礼", freeItems)},
                                  {"items", rewards("日", dailyItems)}});
    }
    static Value offers(const std::vector<Value>& entries) {
        Value list = Value::array();
        for (const auto& e : entries) list.append(e);
        return list;
    }
    // n offers "1".."n", not activated, without a countdown.
    static Value plainOffers(int n) {
        std::vector<Value> list;
        for (int k = 1; k <= n; ++k)
            list.push_back(offer(std::to_string(k), "档" + std::to_string(k), 0, 0, 0, 0));
        return offers(list);
    }
    static Value menuData(const std::string& menuId, const Value& list) {
        return Value::dictionary({{"menu_id", menuId},
                                  {"rule_1", "横屏提示"},
                                  {"rule_2", "菜单规则"},
                                  {"day_gift_get", 0},
                                  {"menu_info", Value::dictionary({{"list", list}})}});
    }
    // The window's model map with the menu's model.
    static mall::ZelHallCell::ModelCache cache(const std::string& menuId, const Value& list) {
        return {{menuId, mall::modelWithJSON<mall::ZelResourcesPropsModel>(menuData(menuId, list))}};
    }

    // Records the cell's reports as "code:value" ("7:<offer ID>" for an order).
    void record(mall::ZelHallCell& target) {
        target.setEventHandlerBlock(
            [this, window = target.eventHandlerBlock()](long type, const mall::ZelPropsEventData& data) {
                events.push_back(std::to_string(type) + ":" +
                                 (data.offer ? data.offer->ID.value_or("") : data.value.stringValue()));
                if (window && forwardEvents) window(type, data);
            });
    }

    // Opens the hall on the menu with the offers; the content cell as Cell.
    template <class Cell>
    std::shared_ptr<Cell> open(const std::string& menuId, const Value& list, bool portrait = false) {
        setReply("/newmenu/index", menuReply(menuData(menuId, list)));
        hall = openHall({menuId}, portrait);
        if (!hall) return nullptr;
        auto cell = std::dynamic_pointer_cast<Cell>(contentCell(*hall));
        if (!cell) {
            ADD_FAILURE() << "the content cell is no " << typeid(Cell).name();
            return nullptr;
        }
        record(*cell);
        return cell;
    }

    // A cell made as the content table makes it, not on screen.
    template <class Cell>
    std::shared_ptr<Cell> make() {
        auto cell = ui::make<Cell>(ui::TableViewCellStyle::Default, "offers");
        record(*cell);
        return cell;
    }

    static std::vector<std::string> keys() { return mall::ZelJHCountdown::shareInstance().timerKeys(); }
    static bool hasKey(const std::string& key) {
        auto all = keys();
        return std::find(all.begin(), all.end(), key) != all.end();
    }

    ui::TestDriver driver;
    std::shared_ptr<mall::ZelHallWindow> hall;
    std::vector<std::string> events;
    bool forwardEvents = true;
};

}  // namespace malltest
