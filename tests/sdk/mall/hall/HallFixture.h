#pragma once
// The resource hall against the mall server's stand-in: the mall core's fixture with the
// hall registered as window type "2", a logged-in role, and helpers to open the hall
// from the facade in either skin and to reach its menu and content table.
#include "platform/ui/Application.h"
#include "sdk/mall/boot/MallBootFixture.h"
#include "sdk/mall/hall/ZelHallCellClasses.h"
#include "sdk/mall/hall/ZelHallWindow.h"
#include "sdk/mall/hall/ZelResourceHall.h"

namespace malltest {

class HallTest : public MallBootTest {
protected:
    void SetUp() override {
        MallBootTest::SetUp();
        mall::registerResourceHall();
        // The hall's open flag is what the tests watch; no boot popup gets in the way.
        foundation::NotificationCenter::defaultCenter().addObserver(
            mall::kZelPropsOpenPropsNotification, nullptr,
            [this](const foundation::Notification& n) { openFlags.push_back(n.userInfo["isopen"].description()); });
    }
    void TearDown() override {
        mall::ZelHallCellClasses::reset();
        MallBootTest::TearDown();
    }

    // Logs the role in with the hall's menus and opens the hall from the facade.
    std::shared_ptr<mall::ZelHallWindow> openHall(const std::vector<std::string>& menus, bool portrait = false) {
        ui::Application::shared().setStatusBarOrientation(portrait ? ui::InterfaceOrientation::Portrait
                                                                   : ui::InterfaceOrientation::LandscapeLeft);
        std::vector<std::pair<std::string, long>> boot;
        for (const auto& id : menus) boot.push_back({id, 0});
        setReply("/report/boot", bootReply(boot));
        sdk().props_roleUpdateWithRoleModel(role());
        waitForRequests("/report/boot", 1);
        sdk().props_openResourceStore();
        settle();
        for (const auto& w : mall::openPropsWindows())
            if (auto hall = std::dynamic_pointer_cast<mall::ZelHallWindow>(w)) return hall;
        ADD_FAILURE() << "no hall opened";
        return nullptr;
    }

    // The feature cell in the content table's one row.
    static std::shared_ptr<mall::ZelHallCell> contentCell(mall::ZelHallWindow& hall) {
        auto table = hall.contentController()->tableView();
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<mall::ZelHallCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    }

    // A menu reply of the model data.
    static std::string menuReply(const Value& data) {
        return Value::dictionary({{"code", 200}, {"msg", "success"}, {"data", data}}).toJSON();
    }

    std::vector<std::string> openFlags;
};

}  // namespace malltest
