#pragma once
// The gift centre's pieces on the mall core's fixture: named images that exist under any
// name (so a test reads which picture a view shows), a chosen status-bar orientation and
// menu entries.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/TestDriver.h"
#include "sdk/mall/boot/MallBootFixture.h"
#include "sdk/mall/gifts/ZelFeatureCellClasses.h"

namespace malltest {

class GiftsTest : public MallBootTest {
protected:
    void SetUp() override {
        MallBootTest::SetUp();
        ui::Image::setNamedProvider([](const std::string& name) {
            auto image = ui::Image::withColor(ui::Color::rgb255(200, 100, 50), {10, 10});
            image->setName(name);
            return image;
        });
        mall::ZelFeatureCellClasses::reset();
        landscape();
    }
    void TearDown() override {
        mall::ZelFeatureCellClasses::reset();
        ui::Image::setNamedProvider(nullptr);
        MallBootTest::TearDown();
    }
    static void landscape() {
        ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    }
    static void portrait() { ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait); }

    // The name of a picture ("" for none).
    static std::string nameOf(const std::shared_ptr<ui::Image>& image) { return image ? image->name() : ""; }

    static mall::ZelJHMenuList entries(const std::vector<std::string>& ids) {
        mall::ZelJHMenuList list;
        for (const auto& id : ids) {
            auto item = std::make_shared<mall::ZelJHMenuItem>();
            item->menu_id = id;
            item->menu_name = "菜单" + id;
            list.push_back(item);
        }
        return list;
    }
    // A red-list reply of (menu id, status) pairs.
    static std::string redlistReply(const std::vector<std::pair<std::string, long>>& dots) {
        Value list = Value::array();
        for (const auto& [id, status] : dots) list.append(Value::dictionary({{"menu_id", id}, {"red_status", status}}));
        return Value::dictionary({{"code", 200}, {"data", Value::dictionary({{"list", list}})}}).toJSON();
    }

    // Countdowns that run far beyond any test, and the keys running now.
    static void startCountdowns(const std::vector<std::string>& keys) {
        for (const auto& key : keys) mall::ZelJHCountdown::shareInstance().countdown(1000, nullptr, nullptr, key);
        settle();
    }
    static std::vector<std::string> runningKeys() {
        settle();
        return mall::ZelJHCountdown::shareInstance().timerKeys();
    }
    int loads() { return standIn().count("/newmenu/index"); }

    ui::TestDriver driver;
};

}  // namespace malltest
