#pragma once
// The welfare features on the gift centre's fixture: a role, a recorder of the events a
// feature reports to its window, and prop items.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "sdk/mall/core/ZelPropsWindows.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/gifts/GiftsFixture.h"

namespace malltest {

class WelfareTest : public GiftsTest {
protected:
    // Records events as "type value-JSON".
    mall::ZelPropsEventHandler recordEvents() {
        return [this](long type, const mall::ZelPropsEventData& data) {
            events.push_back(std::to_string(type) + " " + data.value.toJSON());
        };
    }
    template <class Item = mall::Items>
    static std::shared_ptr<Item> item(const std::string& name, const std::string& mid = "", long amount = 1) {
        auto it = std::make_shared<Item>();
        it->name = name;
        it->mid = mid.empty() ? name : mid;
        it->amount = amount;
        return it;
    }
    // A reply of the mall server.
    static std::string reply(long code, const Value& data = Value()) {
        Value r = Value::dictionary({{"code", code}, {"msg", code == 200 ? "success" : "refused"}});
        if (!data.isNil()) r.set("data", data);
        return r.toJSON();
    }

    // Whether the facade's super discount is the mall's own window, not the fixture's
    // recording stand-in.
    static bool isRealSuperDiscount(const std::shared_ptr<mall::ZelPropsWindow>& window) {
        return window && window->windowView().className() == "ZelPorPropsDiscountView";
    }

    std::vector<std::string> events;
};

}  // namespace malltest
