// The publisher's pay sheet with its web view, on a virtual X server where the web engine
// shows the pay page: paid (已支付, the server confirms) and closed (its close button),
// with its page shown or still loading, again and again, and closed while its order check
// is out, however that check ends. Each sheet answers its order once and goes, with its
// web view, on the main thread: a sheet that its order check's blocks let go of last on
// the loader's thread took the web engine down there, and the app aborted.
#include <gtest/gtest.h>

#include "app/window/X11Driver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/HUD.h"
#include "platform/ui/WebPage.h"
#include "sdk/publisher/login/LoginFixture.h"
#include "sdk/publisher/ui/ZelJHPayView.h"

namespace publishertest {
namespace {

using publisher::ZelJHPayView;

// A view laid in a sheet, which goes with it and tells on which thread it went.
class GoneWithTheSheet : public ui::View {
public:
    UI_VIEW_CLASS(GoneWithTheSheet, ui::View)
    using ui::View::View;
    ~GoneWithTheSheet() override {
        if (wentOnMainThread) *wentOnMainThread = foundation::RunLoop::main().isCurrentThread() ? 1 : 0;
    }
    std::shared_ptr<int> wentOnMainThread;
};

class PaySheetWithItsPageTest : public PublisherLoginTest {
protected:
    void SetUp() override {
        static xtest::VirtualDisplay display;
        ASSERT_TRUE(display.ok()) << display.error();
        PublisherLoginTest::SetUp();
        ASSERT_TRUE(ui::WebPage::available()) << "the web engine did not start";
        device::UrlOpener::shared().setInstalledSchemes({"weixin", "alipay"});
    }
    void TearDown() override {
        foundation::NotificationCenter::defaultCenter().reset();
        PublisherLoginTest::TearDown();
    }

    // A sheet of the order shown, paying by Alipay (its page in the sheet's 1 x 1 web view,
    // shown or still loading); its order's answers go to `answers`, and
    // `wentOnMainThread` tells on which thread it went.
    std::shared_ptr<ZelJHPayView> sheetPaying(const std::string& orderId, std::vector<std::string>& answers,
                                              const std::shared_ptr<int>& wentOnMainThread, bool pageShown) {
        auto sheet = ui::make<ZelJHPayView>();
        sheet->binGoodname("钻石礼包", "6", orderId);
        sheet->setPayBlock([&answers](const std::string& result) { answers.push_back(result); });
        sheet->show();
        auto probe = ui::make<GoneWithTheSheet>();
        probe->wentOnMainThread = wentOnMainThread;
        sheet->addSubview(probe);
        sheet->tapRightImg();
        auto web = sheet->webView();
        if (pageShown) EXPECT_TRUE(waitFor([&] { return !web->isLoading() && web->isPageDrawn(); }, 120));
        return sheet;
    }
    // Back from the payment app, the player answers 已支付: the order check goes out.
    static void comeBackPaid() {
        ui::AlertRecorder::shared().clear();
        foundation::NotificationCenter::defaultCenter().post(ui::ApplicationWillEnterForegroundNotification);
        ASSERT_TRUE(waitFor([] { return !ui::AlertRecorder::shared().visibleAlerts().empty(); }));
        auto question = std::dynamic_pointer_cast<ui::AlertController>(
            ui::AlertRecorder::shared().visibleAlerts().back());
        ASSERT_TRUE(question);
        EXPECT_TRUE(question->triggerAction("已支付"));
    }
};

TEST_F(PaySheetWithItsPageTest, PaidAndClosedAgainAndAgainEachSheetGoesOnTheMainThread) {
    standIn().setReply("/checkorder/index", R"({"code":"200","msg":"已支付"})");
    for (int round = 0; round < 20; ++round) {
        const bool paid = round % 2 == 0, pageShown = round % 4 < 2;
        SCOPED_TRACE(std::string(paid ? "paid" : "closed") + (pageShown ? ", its page shown" : ", its page loading") +
                     ", round " + std::to_string(round));
        std::vector<std::string> answers;
        auto wentOnMainThread = std::make_shared<int>(-1);
        std::weak_ptr<ZelJHPayView> gone;
        {
            auto sheet = sheetPaying("SO" + std::to_string(round), answers, wentOnMainThread, pageShown);
            ASSERT_FALSE(HasFailure());
            if (paid)
                comeBackPaid();
            else
                driver.tap(sheet->closeButton());
            ASSERT_FALSE(HasFailure());
            gone = sheet;
        }
        ASSERT_TRUE(waitFor([&] { return !answers.empty() && gone.expired(); }, 60));
        settle(0.05);
        EXPECT_EQ(answers, std::vector<std::string>{paid ? "1" : "0"});
        EXPECT_EQ(*wentOnMainThread, 1) << "the sheet went off the main thread";
    }
}

// The player closes the sheet while its order check is out. However the check ends, the
// order is answered once, and the sheet goes on the main thread: "0" when the check fails
// on the way (an HTTP error, a time-out, the connection cut before the reply, a reply that
// is no JSON), which says why on the HUD; "1" when the server says paid.
TEST_F(PaySheetWithItsPageTest, ASheetClosedWhileItsCheckIsOutAnswersOnceHoweverTheCheckEnds) {
    foundation::Settings::shared().set("publisher.requestTimeout", 1.0);
    const auto scripted = [](int status, int delayMs) {
        devserver::ScriptedReply reply;
        reply.json = R"({"code":"200","msg":"已支付"})";
        reply.status = status;
        reply.delayMs = delayMs;
        return reply;
    };
    struct Case {
        const char* name;
        devserver::ScriptedReply reply;
        const char* heard;
        const char* told;  // the HUD's error text ("" for none)
    };
    std::vector<Case> cases = {
        {"an HTTP error", scripted(500, 400), "0", "服务器异常！"},
        {"a time-out", scripted(200, 3000), "0", "网络请求超时，请稍后重试！"},
        {"the connection cut before the reply", scripted(200, 400), "0", "连接丢失，请稍后重试！"},
        {"a reply that is no JSON", scripted(200, 400), "0", ""},
        {"paid", scripted(200, 400), "1", ""},
    };
    cases[2].reply.closeConnection = true;
    cases[3].reply.garbage = true;
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standIn().setReply("/checkorder/index", c.reply);
        ui::HUDRecorder::shared().clear();
        const std::size_t checks = standIn().requests("/checkorder/index").size();
        std::vector<std::string> answers;
        auto wentOnMainThread = std::make_shared<int>(-1);
        std::weak_ptr<ZelJHPayView> gone;
        {
            auto sheet = sheetPaying("SO-C" + std::to_string(round++), answers, wentOnMainThread, false);
            ASSERT_FALSE(HasFailure());
            comeBackPaid();
            ASSERT_FALSE(HasFailure());
            driver.tap(sheet->closeButton());
            EXPECT_TRUE(answers.empty()) << "the check out answers the order";
            gone = sheet;
        }
        ASSERT_TRUE(waitFor([&] { return !answers.empty() && gone.expired(); }, 60));
        settle(0.3);
        EXPECT_EQ(answers, std::vector<std::string>{c.heard}) << "answered once";
        EXPECT_EQ(standIn().requests("/checkorder/index").size(), checks + 1);
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), c.told);
        EXPECT_EQ(*wentOnMainThread, 1) << "the sheet went off the main thread";
    }
}

}  // namespace
}  // namespace publishertest
