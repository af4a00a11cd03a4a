// Reading the scripted sessions nimbo-app plays headless: steps with their arguments, and
// the lines it refuses; playing them: a touch waits for what it touches to be free, and a
// note says what the screen showed.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/net/URLSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Label.h"
#include "platform/ui/Make.h"
#include "platform/ui/Touch.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tools/devserver/DevServer.h"

namespace {

using app::ScenarioRunner;

TEST(ScenarioTest, StepsKeepTheirArgumentsAndLines) {
    std::vector<ScenarioRunner::Step> steps;
    std::string error;
    ASSERT_TRUE(ScenarioRunner::parse("# a comment\n\nwait 用户协议与隐私政策\r\n"
                                      "type VTPwdLoginView > 请输入密码 | a | b\n"
                                      "  tap-at 62,365  \n"
                                      "background\n",
                                      steps, error))
        << error;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].command, "wait");
    EXPECT_EQ(steps[0].first, "用户协议与隐私政策");
    // Two arguments split at the first bar; the class scope stays in the first.
    EXPECT_EQ(steps[1].first, "VTPwdLoginView > 请输入密码");
    EXPECT_EQ(steps[1].second, "a | b");
    EXPECT_EQ(steps[2].line, 5);
    EXPECT_EQ(steps[2].first, "62,365");
    EXPECT_EQ(steps[3].command, "background");
    EXPECT_TRUE(steps[3].first.empty());
}

TEST(ScenarioTest, UnknownStepsAndMissingArgumentsAreRefusedWithTheirLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait x\nclick y\n", "line 2: unknown step \"click\""},
        {"tap\n", "line 1: tap needs an argument"},
        {"shot consent\n", "line 1: shot needs two arguments split by \" | \""},
        {"type | demo01\n", "line 1: type needs two arguments split by \" | \""},
        {"swipe 每日签到\n", "line 1: swipe needs two arguments split by \" | \""},
        {"foreground now\n", "line 1: foreground takes no argument"},
        {"in\n", "line 1: in needs an argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ScenarioRunner::Step> steps;
        std::string error;
        EXPECT_FALSE(ScenarioRunner::parse(c.text, steps, error));
        EXPECT_EQ(error, c.error);
    }
}

// A window with a button "Go" that notes the clock's time of its tap, played on the manual
// clock; what lies over the button or loads meanwhile goes at a time the test sets.
class ScenarioTouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::RunLoop::resetMain();
        clock = foundation::RunLoop::installManualClock();
        ui::Application::reset();
        window = ui::make<ui::Window>();
        window->makeKeyAndVisible();
        go = ui::make<ui::Button>(ui::Rect{20, 100, 200, 44});
        go->setTitle("Go");
        go->addTarget([this](ui::Control&) { tappedAt = clock->now(); }, ui::ControlEventTouchUpInside);
        window->addSubview(go);
        start = clock->now();
    }
    void TearDown() override {
        ui::HUD::reset();
        window.reset();
        ui::Application::reset();
        foundation::RunLoop::resetMain();
        foundation::Clock::install(nullptr);
    }
    // Runs `at` once the clock reaches `seconds` after the start.
    void after(double seconds, std::function<void()> at) {
        foundation::RunLoop::main().addTimer(start + seconds, 0, std::move(at));
    }
    bool play(const std::string& text) {
        std::vector<ScenarioRunner::Step> steps;
        std::string error;
        EXPECT_TRUE(ScenarioRunner::parse(text, steps, error)) << error;
        ScenarioRunner runner(steps, "", clock, std::make_shared<gl::HeadlessFrameSink>());
        return runner.run();
    }

    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::Button> go;
    double start = 0, tappedAt = -1;
};

// A tap waits while a loading cover lies over its view, or a request is under way (the
// screen may change under the finger), and is taken once they are gone; a control laid
// over a text takes the text's tap at once, as a finger's.
TEST_F(ScenarioTouchTest, ATapWaitsForItsViewToBeFree) {
    // The loading HUD over the window.
    ui::HUD::showLoadingAddedTo(window);
    after(2, [this] { ui::HUD::hideLoadingForView(window); });
    ASSERT_TRUE(play("tap Go\n"));
    EXPECT_GE(tappedAt, start + 2);

    // A clear cover over the whole screen holds the tap of a view; a tap at a point is
    // held by a HUD only (a tap beside a popup closes it).
    tappedAt = -1;
    start = clock->now();
    auto cover = ui::make<ui::Button>(ui::Rect{0, 0, window->bounds().width(), window->bounds().height()});
    double coverTappedAt = -1;
    cover->addTarget([&](ui::Control&) { coverTappedAt = clock->now(); }, ui::ControlEventTouchUpInside);
    window->addSubview(cover);
    after(2, [cover] { cover->removeFromSuperview(); });
    ASSERT_TRUE(play("tap-near Go | 0,0\ntap Go\n"));
    EXPECT_GE(coverTappedAt, 0);
    EXPECT_LT(coverTappedAt, start + 2);
    EXPECT_GE(tappedAt, start + 2);

    // A request under way: its server answers once the clock has moved on two seconds.
    devserver::DevServer server;
    std::mutex mutex;
    std::condition_variable answer;
    bool released = false;
    server.get("/slow", [&](const devserver::Request&, devserver::Response& out) {
        std::unique_lock<std::mutex> lock(mutex);
        answer.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
        out.body = "late";
    });
    ASSERT_TRUE(server.start());
    tappedAt = -1;
    start = clock->now();
    net::URLSession::sharedSession()->dataTask(net::URLRequest(server.baseUrl() + "/slow"))->resume();
    after(2, [&] {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        answer.notify_all();
    });
    ASSERT_TRUE(play("tap Go\n"));
    EXPECT_GE(tappedAt, start + 2);
    server.stop();

    // A button laid over a text takes the text's tap.
    tappedAt = -1;
    auto label = ui::make<ui::Label>(ui::Rect{10, 0, 80, 44});
    label->setText("x 3");
    go->addSubview(label);
    auto over = ui::make<ui::Button>(ui::Rect{0, 0, 100, 44});
    go->addSubview(over);
    bool overTapped = false;
    over->addTarget([&](ui::Control&) { overTapped = true; }, ui::ControlEventTouchUpInside);
    ASSERT_TRUE(play("tap x 3\n"));
    EXPECT_TRUE(overTapped);
}

// A loader whose pages never come.
class SilentPageLoader : public ui::WebPageLoader {
public:
    std::function<void()> load(const net::URLRequest&, std::function<void(ui::WebLoadResult)>) override {
        return nullptr;
    }
};

// A touch waits for the web pages on screen to show; a web view of no size (one a screen
// keeps to open addresses) shows nothing and holds no touch, whatever it loads.
TEST_F(ScenarioTouchTest, AWebViewOfNoSizeHoldsNoTouch) {
    ui::WebView::setPageLoader(std::make_shared<SilentPageLoader>());
    auto web = ui::make<ui::WebView>(ui::Rect{0, 0, 0, 0});
    window->addSubview(web);
    web->loadURL("http://127.0.0.1:9/pay");
    ASSERT_TRUE(web->isLoading());
    testing::internal::CaptureStdout();
    const bool passed = play("tap Go\n");
    const std::string out = testing::internal::GetCapturedStdout();
    ui::WebView::setPageLoader(nullptr);
    EXPECT_TRUE(passed) << out;
    EXPECT_EQ(out.find("has not shown"), std::string::npos) << out;
    EXPECT_GE(tappedAt, start);
}

// A knob the finger drags along, as the floating button is dragged.
class DemoKnob : public ui::View {
public:
    UI_VIEW_CLASS(DemoKnob, ui::View)
    using ui::View::View;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event&) override {
        if (!touches.empty()) setCenter(touches.front()->locationInView(superview()));
    }
};

// A swipe grabs the view by what shows of it: a knob docked half beyond the screen's right
// edge is dragged out by its visible half (its centre lies on the edge, where no touch
// lands).
TEST_F(ScenarioTouchTest, ASwipeGrabsAViewHalfBeyondTheScreensEdgeByItsVisibleHalf) {
    const double right = window->bounds().width();
    auto knob = ui::make<DemoKnob>(ui::Rect{right - 30, 300, 60, 60});
    knob->setAccessibilityIdentifier("knob");
    knob->setBackgroundColor(ui::Color::black());
    window->addSubview(knob);
    ASSERT_TRUE(play("swipe #knob | left 150\n"));
    EXPECT_NEAR(knob->center().x, right - 15 - 150, 1);
    EXPECT_NEAR(knob->center().y, 330, 1);
}

// A swipe of a view that its list clips whole (a row scrolled out of it) fails and moves
// nothing, where the finger went to the row's own centre, outside the list; one the list
// shows in part is grabbed by that part.
TEST_F(ScenarioTouchTest, ASwipeOfAViewItsListHidesWholeFailsAndMovesNothing) {
    auto list = ui::make<ui::View>(ui::Rect{0, 300, window->bounds().width(), 100});
    list->setClipsToBounds(true);
    window->addSubview(list);
    struct Case {
        const char* id;
        ui::Rect frame;
        bool passes;
    } cases[] = {{"hidden", {20, 150, 60, 60}, false}, {"halfShown", {20, 70, 60, 60}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto knob = ui::make<DemoKnob>(c.frame);
        knob->setAccessibilityIdentifier(c.id);
        list->addSubview(knob);
        testing::internal::CaptureStdout();
        const bool passed = play(std::string("swipe #") + c.id + " | right 100\n");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(passed, c.passes) << out;
        if (c.passes) {
            // Grabbed by its shown part (y 70 to 100 of the list), then dragged 100 right.
            EXPECT_NEAR(knob->center().x, 50 + 100, 1);
            EXPECT_NEAR(knob->center().y, 85, 1);
        } else {
            EXPECT_EQ(knob->frame(), c.frame);
            EXPECT_NE(out.find("nothing of it shows"), std::string::npos) << out;
        }
    }
}

// The clock moves on by a finite time of at most a day; other numbers fail their step.
TEST_F(ScenarioTouchTest, TheClockMovesOnOnlyByATimeItCanCount) {
    for (const char* text : {"advance inf\n", "skip nan\n", "skip 1e300\n", "advance 86401\n", "advance -1\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(play(text));
    }
    ASSERT_TRUE(play("advance 0.5\nskip 2\n"));
    EXPECT_NEAR(clock->now() - start, 2.5, 0.05);
}

// A note's "{NAME}" is the text the view NAME shows.
TEST_F(ScenarioTouchTest, ANoteSaysWhatTheScreenShows) {
    auto price = ui::make<ui::Label>(ui::Rect{20, 200, 100, 20});
    price->setAccessibilityIdentifier("price");
    price->setText("648元");
    window->addSubview(price);
    testing::internal::CaptureStdout();
    const bool passed = play("note bought {Go} for {#price}\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(passed) << out;
    EXPECT_NE(out.find("scenario note: bought Go for 648元\n"), std::string::npos) << out;
}

}  // namespace
