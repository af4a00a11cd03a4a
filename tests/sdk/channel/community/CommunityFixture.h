#pragma once
// Fixture of the community pages' tests: the user centre's home fixture with the community
// pages registered, the welfare tab opened as the player opens it, and helpers to land list
// replies and read a list's footer.
#include <memory>
#include <string>

#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "sdk/channel/community/Community.h"
#include "sdk/channel/community/VTSuWelfareVC.h"
#include "sdk/channel/community/VTWelfareVC.h"
#include "sdk/channel/core/controllers/VTRefreshViewController.h"
#include "tests/sdk/channel/usercentre/UserCentreHomeFixture.h"

namespace testsupport {

class CommunityTest : public UserCentreHomeTest {
protected:
    void SetUp() override {
        UserCentreHomeTest::SetUp();
        channel::registerCommunity();
    }
    // The home page with the unread count, then the page of its shortcut.
    template <class Page>
    std::shared_ptr<Page> openShortcut(long tag, int unread = 0) {
        channelServer->setReply(channel::endpoint::sdkhomexiaoIndex, summary(R"("weidu":)" + std::to_string(unread)));
        home = openHome();
        if (!home) return nullptr;
        driver.tap(home->btnsView()->viewWithTag(tag));
        advance(1);
        driver.layout();
        return std::dynamic_pointer_cast<Page>(homeNav()->topViewController());
    }
    void land(const std::string& path, int count) {
        waitForRequests(path, count);
        driver.layout();
    }
    static ui::RefreshState footerState(channel::VTRefreshViewController& page) {
        auto footer = page.tableView()->refreshFooter();
        return footer ? footer->state() : ui::RefreshState::Idle;
    }
    static void tapRow(ui::TestDriver& driver, channel::VTRefreshViewController& page, long row) {
        driver.tap(page.tableView()->cellForRowAtIndexPath({0, row}));
    }
    // The container of the user centre's tab at the index, shown.
    template <class Container>
    std::shared_ptr<Container> openTab(std::size_t index) {
        home = openHome();
        if (!home) return nullptr;
        centre()->setSelectedIndex(static_cast<long>(index));
        advance(1);
        driver.layout();
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(centre()->viewControllers()[index]);
        return nav ? std::dynamic_pointer_cast<Container>(nav->viewControllers().front()) : nullptr;
    }
    std::shared_ptr<channel::VTSuWelfareVC> openWelfareTab() { return openTab<channel::VTSuWelfareVC>(1); }
    // The welfare tab opened on the server's welfare reply with `levels` VIP levels (level n
    // needing n * 10) and the description (a JSON text); its welfare page, loaded.
    std::shared_ptr<channel::VTWelfareVC> openWelfarePage(int levels, const std::string& description) {
        std::string list;
        for (int i = 1; i <= levels; ++i)
            list += std::string(i > 1 ? "," : "") + R"({"item1":"VIP)" + std::to_string(i) + R"(","item2":")" +
                    std::to_string(i * 10) + R"("})";
        channelServer->setReply(channel::endpoint::sdkdetailFuli, R"({"a":1,"c":{"fanli":"返10%","vipList":[)" + list +
                                                                      R"(],"box_content":)" + description + "}}");
        const int loads = channelServer->count(channel::endpoint::sdkdetailFuli);
        auto container = openWelfareTab();
        if (!container) return nullptr;
        land(channel::endpoint::sdkdetailFuli, loads + 1);
        return std::dynamic_pointer_cast<channel::VTWelfareVC>(container->childViewControllers()[0]);
    }
    // The game turned to the orientation, with the floating button and the root controller
    // made anew.
    void turnTo(ui::InterfaceOrientation orientation) {
        ui::DeviceProfile profile;
        profile.orientation = orientation;
        ui::Screen::main().setProfile(profile);
        channel::HOBHelperBtn::reset();
        showRoot();
    }

    void closeCentre() {
        root->dismissViewControllerAnimated(false);
        advance(1);
    }
    static devserver::ChannelServer::Reply reply(const std::string& text, int delayMs = 0) {
        devserver::ChannelServer::Reply r;
        r.json = text;
        r.delayMs = delayMs;
        return r;
    }
    static devserver::ChannelServer::Reply failure() {
        devserver::ChannelServer::Reply r;
        r.json = "{}";
        r.status = 500;
        return r;
    }

    std::shared_ptr<channel::VTSuUserVC> home;
};

}  // namespace testsupport
