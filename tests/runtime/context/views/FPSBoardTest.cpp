// The FPS board: its layout by superview height, the rate texts and colours, the version
// line, the log list with its expiry and waiting lines, and "@nimboGameStarted".
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "runtime/context/runtime/RuntimeFixture.h"
#include "runtime/ios/FPSBoardIos.h"

namespace runtimetest {
namespace {

using nimbo::FPSBoardIos;
using nimbo::FPSLogItem;

bool sameColor(ui::Color a, ui::Color b) {
    return std::abs(a.red - b.red) < 1e-6 && std::abs(a.green - b.green) < 1e-6 &&
           std::abs(a.blue - b.blue) < 1e-6 && std::abs(a.alpha - b.alpha) < 1e-6;
}

class FPSBoardTest : public RuntimeTest {
protected:
    void TearDown() override {
        FPSBoardIos::destroy();
        FPSBoardIos::resetGameStartedForTesting();
        RuntimeTest::TearDown();
    }
    FPSBoardIos* board(double height) {
        superView = ui::make<ui::View>(ui::Rect(0, 0, 300, height));
        FPSBoardIos::initWithEnabled(true, superView);
        return FPSBoardIos::instance();
    }
    std::shared_ptr<ui::View> superView;
};

struct LayoutCase {
    double height;
    double textSize;
    double width;
    double unit;
};

TEST_F(FPSBoardTest, LayoutFollowsTheSuperviewHeight) {
    const LayoutCase cases[] = {{375, 9, 120, 12}, {449, 10.5, 140, 14}, {450, 12, 150, 15}, {667, 12, 150, 15}};
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.height);
        FPSBoardIos* b = board(c.height);
        ASSERT_NE(b, nullptr);
        EXPECT_DOUBLE_EQ(b->textSize(), c.textSize);
        EXPECT_EQ(b->fpsLabel()->frame(), ui::Rect(0, 0, c.width, 2 * c.unit));
        EXPECT_EQ(b->versionLabel()->frame(), ui::Rect(0, 2 * c.unit, c.width, c.unit));
        EXPECT_EQ(b->fpsLog()->label()->frame().origin.y, 3 * c.unit);
        EXPECT_EQ(b->fpsLabel()->text(), "FPS: 0\nDraw: 0");
        EXPECT_EQ(b->fpsLabel()->numberOfLines(), 2);
        EXPECT_TRUE(sameColor(b->fpsLabel()->backgroundColor(), ui::Color::rgba(1, 0, 0, 0.25)));
        EXPECT_EQ(superView->subviews().size(), 3u);
    }
    // Off does nothing; a new board replaces the old one, and destroy removes the labels.
    FPSBoardIos* kept = FPSBoardIos::instance();
    FPSBoardIos::initWithEnabled(false, superView);
    EXPECT_EQ(FPSBoardIos::instance(), kept);
    FPSBoardIos::destroy();
    EXPECT_EQ(FPSBoardIos::instance(), nullptr);
    EXPECT_TRUE(superView->subviews().empty());
}

struct RateCase {
    int native, js, draws;
    const char* text;
    ui::Color color;
};

TEST_F(FPSBoardTest, RateTextAndColour) {
    const ui::Color white = ui::Color::rgba(1, 1, 1, 1), yellow = ui::Color::rgba(1, 1, 0, 1),
                    orange = ui::Color::rgba(1, 0.5, 0, 1);
    const RateCase cases[] = {
        {-1, 60, 5, "FPS: 60\nDraw: 5", orange},  // outside debug mode
        {60, 60, 3, "FPS: 60 / 60\nDraw: 3", white},
        {58, 20, 3, "FPS: 58 / 20\nDraw: 3", white},
        {50, 30, 0, "FPS: 50 / 30\nDraw: 0", yellow},
        {50, 50, 0, "FPS: 50 / 50\nDraw: 0", orange},
        {0, 0, 1, "FPS: 0 / 0\nDraw: 1", orange},
    };
    FPSBoardIos* b = board(667);
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.text);
        b->updateFPS(c.native, c.js, c.draws);
        EXPECT_EQ(b->fpsLabel()->text(), c.text);
        EXPECT_TRUE(sameColor(b->fpsLabel()->textColor(), c.color));
    }
    // The same three values again change nothing.
    b->fpsLabel()->setText("kept");
    b->updateFPS(0, 0, 1);
    EXPECT_EQ(b->fpsLabel()->text(), "kept");

    nimbo::fpsBoardNativeRenderInitialized();
    EXPECT_TRUE(sameColor(b->fpsLabel()->backgroundColor(), ui::Color::rgba(0, 1, 0, 0.25)));
    EXPECT_TRUE(sameColor(b->versionLabel()->backgroundColor(), ui::Color::rgba(0, 1, 0, 0.25)));
}

TEST_F(FPSBoardTest, VersionLineWithAndWithoutFrameworkVersion) {
    EXPECT_EQ(board(667)->versionLabel()->text(), "[1.1.1.108e5cfb]");
    nimbo::RuntimeOptions::set("nimbo.frameworkVersion", "2.4.0");
    EXPECT_EQ(board(667)->versionLabel()->text(), "[1.1.1][2.4.0]");
}

TEST_F(FPSBoardTest, LogLinesAreColouredExpireAfterFiveSecondsAndWaitForRoom) {
    const ui::Color red = ui::Color::rgba(1, 0, 0, 1), yellow = ui::Color::rgba(1, 1, 0, 1),
                    white = ui::Color::rgba(1, 1, 1, 1);
    EXPECT_TRUE(sameColor(FPSLogItem::colorForType(1), yellow));
    EXPECT_TRUE(sameColor(FPSLogItem::colorForType(2), red));
    EXPECT_TRUE(sameColor(FPSLogItem::colorForType(0), white));
    EXPECT_TRUE(sameColor(FPSLogItem::colorForType(7), white));

    // Three tall entries of which two fit below the log's top (45 on a 450-point view).
    std::string first = "first", second = "second", third = "third";
    for (int i = 0; i < 9; ++i) {
        first += "\n1";
        second += "\n2";
        third += "\n3";
    }
    double h1 = FPSLogItem(first + "\n", 0, 0, 12).height, h2 = FPSLogItem(second + "\n", 0, 0, 12).height,
           h3 = FPSLogItem(third + "\n", 0, 0, 12).height;
    ASSERT_LE(h1 + h2, 405);
    ASSERT_GT(h1 + h2 + h3, 405);
    FPSBoardIos* b = board(450);
    nimbo::FPSLog& log = *b->fpsLog();
    nimbo::fpsBoardSendLog(first.c_str(), 2);
    for (int i = 0; i < 2; ++i) log.update(0.5);  // one second later
    nimbo::fpsBoardSendLog(second.c_str(), 1);
    nimbo::fpsBoardSendLog(third.c_str(), 0);
    nimbo::fpsBoardSendLog(nullptr, 0);
    EXPECT_EQ(log.lineCount(), 3u);
    EXPECT_EQ(log.displayCount(), 2);
    EXPECT_EQ(log.labelText().string(), first + "\n" + second + "\n");
    EXPECT_TRUE(sameColor(*log.labelText().attributesAt(0).foregroundColor, red));
    EXPECT_TRUE(sameColor(*log.labelText().attributesAt(first.size() + 1).foregroundColor, yellow));
    EXPECT_NEAR(log.label()->frame().size.height, h1 + h2, 1e-6);

    // Time counts in whole seconds of frame time with each step capped at one second: a
    // ten-second step counts one second.
    log.update(10);
    EXPECT_EQ(log.timeStamp(), 2);
    for (int i = 0; i < 2; ++i) log.update(1);  // 4 s: all still there
    EXPECT_EQ(log.displayCount(), 2);
    log.update(1);  // 5 s: the first line expires and the waiting one gets its room
    EXPECT_EQ(log.lineCount(), 2u);
    EXPECT_EQ(log.displayCount(), 2);
    EXPECT_EQ(log.labelText().string(), second + "\n" + third + "\n");
    EXPECT_NEAR(log.label()->frame().size.height, h2 + h3, 1e-6);
    EXPECT_TRUE(sameColor(*log.labelText().attributesAt(0).foregroundColor, yellow));
    for (int i = 0; i < 2; ++i) log.update(1);  // the lines of second 1 are gone
    EXPECT_EQ(log.lineCount(), 0u);
    EXPECT_EQ(log.labelText().string(), "");
    EXPECT_EQ(log.label()->frame().size, (ui::Size{0, 0}));
}

TEST_F(FPSBoardTest, SendingWithoutABoardDoesNothing) {
    nimbo::fpsBoardSendLog("lost", 2);
    EXPECT_EQ(FPSBoardIos::instance(), nullptr);
    FPSBoardIos* b = board(667);
    EXPECT_EQ(b->fpsLog()->lineCount(), 0u);
}

// "@nimboGameStarted" once per process when the game first presents, with or without a
// board, also across a reload.
TEST_F(FPSBoardTest, GameStartedIsRaisedOnceEvenWithoutABoard) {
    std::vector<std::string> started;
    nimbo::ExternalInterface::registerHandler(nimbo::ExternalInterface::kGameStarted,
                                              [&](const std::string& v) { started.push_back(v); });
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    for (int i = 0; i < 150; ++i) {
        advance(1.0 / 60);
        player->update();
    }
    drainMainQueue();
    EXPECT_EQ(started, std::vector<std::string>{"-1"});
    EXPECT_EQ(FPSBoardIos::instance(), nullptr);

    player->reload();
    for (int i = 0; i < 150; ++i) {
        advance(1.0 / 60);
        player->update();
    }
    drainMainQueue();
    EXPECT_EQ(started.size(), 1u);
}

}  // namespace
}  // namespace runtimetest
