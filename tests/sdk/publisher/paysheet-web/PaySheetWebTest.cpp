// The publisher's pay sheet with its web view, on a virtual X server where the web engine
// shows the pay page: paid (已支付, the server confirms) and closed (its close button),
// with its page shown or still loading, again and again. Each sheet answers its order
// once and goes, with its web view, on the main thread: a sheet that its order check's
// blocks let go of last on the loader's thread took the web engine down there, and the
// app aborted.
#include <gtest/gtest.h>

#include "app/window/X11Driver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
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
            auto sheet = ui::make<ZelJHPayView>();
            sheet->binGoodname("钻石礼包", "6", "SO" + std::to_string(round));
            sheet->setPayBlock([&answers](const std::string& result) { answers.push_back(result); });
            sheet->show();
            auto probe = ui::make<GoneWithTheSheet>();
            probe->wentOnMainThread = wentOnMainThread;
            sheet->addSubview(probe);
            // Alipay's pay page, in the sheet's 1 x 1 web view.
            sheet->tapRightImg();
            auto web = sheet->webView();
            if (pageShown)
                ASSERT_TRUE(waitFor([&] { return !web->isLoading() && web->isPageDrawn(); }, 120));
            if (paid) {
                ui::AlertRecorder::shared().clear();
                foundation::NotificationCenter::defaultCenter().post(ui::ApplicationWillEnterForegroundNotification);
                ASSERT_TRUE(waitFor([] { return !ui::AlertRecorder::shared().visibleAlerts().empty(); }));
                auto question =
                    std::dynamic_pointer_cast<ui::AlertController>(ui::AlertRecorder::shared().visibleAlerts().back());
                ASSERT_TRUE(question);
                EXPECT_TRUE(question->triggerAction("已支付"));
            } else {
                driver.tap(sheet->closeButton());
            }
            gone = sheet;
        }
        ASSERT_TRUE(waitFor([&] { return !answers.empty() && gone.expired(); }, 60));
        settle(0.05);
        EXPECT_EQ(answers, std::vector<std::string>{paid ? "1" : "0"});
        EXPECT_EQ(*wentOnMainThread, 1) << "the sheet went off the main thread";
    }
}

}  // namespace
}  // namespace publishertest
