#pragma once
// The gift-centre and super-discount windows on the gifts fixture: the real windows
// registered, a menu reply of privilege levels, windows opened as the facade opens them,
// and the open notices and close-block calls they make.
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "sdk/mall/gifts/GiftsFixture.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"

namespace malltest {

class MallWindowTest : public GiftsTest {
protected:
    void SetUp() override {
        GiftsTest::SetUp();
        mall::registerGiftCentre();
        setReply("/boot/redlist", redlistReply({}));
        setReply("/newmenu/index", levelsReply(4));
        opened = foundation::NotificationCenter::defaultCenter().addObserver(
            mall::kZelPropsOpenPropsNotification, nullptr,
            [this](const foundation::Notification& n) { notices.push_back(n.userInfo["isopen"].stringValue()); });
    }
    void TearDown() override {
        foundation::NotificationCenter::defaultCenter().removeObserver(opened);
        GiftsTest::TearDown();
    }

    // A menu reply with `count` levels "等级0", "等级1", …; the first `open` of them are open.
    static std::string levelsReply(long count, long open = 0) {
        Value list = Value::array();
        for (long i = 0; i < count; ++i)
            list.append(Value::dictionary({{"id", std::to_string(100 + i)},
                                           {"title", "等级" + std::to_string(i)},
                                           {"total_money", "30"},
                                           {"is_open", i < open ? 1 : 0},
                                           {"items", Value::array()}}));
        return Value::dictionary(
                   {{"code", 200}, {"data", Value::dictionary({{"menu_info", Value::dictionary({{"list", list}})}})}})
            .toJSON();
    }

    // A window of the type and skin, made, filled and shown as the facade does.
    template <class Window>
    std::shared_ptr<Window> open(const std::string& type, bool portrait, const std::vector<std::string>& menus,
                                 long index = 0) {
        auto w = std::dynamic_pointer_cast<Window>(mall::ZelPropsClasses::makeWindow(type, portrait));
        EXPECT_TRUE(w);
        if (!w) return nullptr;
        w->setUserInfo(role());
        w->setMenuInfo(entries(menus));
        w->setPropsCloseBlock([this](long closeType) { closes.push_back(closeType); });
        w->showWithIndex(index);
        settle();
        return w;
    }

    // The content table's one row.
    static std::shared_ptr<mall::ZelFeatureCell> featureCell(mall::ZelContentTableController& content) {
        return std::dynamic_pointer_cast<mall::ZelFeatureCell>(content.tableView()->cellForRowAtIndexPath({0, 0}));
    }

    std::vector<std::string> notices;
    std::vector<long> closes;
    foundation::ObserverToken opened = 0;
};

}  // namespace malltest
