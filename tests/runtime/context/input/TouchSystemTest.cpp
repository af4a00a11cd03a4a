// Touch input: ids, starts, ends, cancels, moves under the frame's budget, taps, and the
// cancel when the app leaves the foreground; then the way from the platform's touches to the
// game's `onTouch`.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "runtime/context/NativeContext.h"
#include "runtime/context/input/TouchSystem.h"
#include "runtime/context/runtime/RuntimeFixture.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/ios/NimboEAGLView.h"
#include "support/ManualTime.h"

namespace {

using nimbo::TouchEventArray;
using nimbo::TouchSystem;

// The script engine as the touch system sees it: each report becomes one line
// "type id:x,y ...", and a report may be made to take time on the clock.
struct RecordingEngine : nimbo::ScriptEngine {
    explicit RecordingEngine(nimbo::ScriptEngineHost* host) : ScriptEngine(host) {}
    // Builds one line per report: the type, then each touch as id:x,y printed with %g. When
    // nextReportCost is set, the manual clock moves on by that much once, so this report looks
    // slow to the touch system.
    void onTouch(int type, int count, const int64_t* ids, const float* xs, const float* ys) override {
        std::string line = std::to_string(type);
        for (int i = 0; i < count; ++i) {
            char point[64];
            std::snprintf(point, sizeof point, " %lld:%g,%g", static_cast<long long>(ids[i]), xs[i], ys[i]);
            line += point;
        }
        reports.push_back(line);
        if (nextReportCost > 0) {
            // The cast relies on the fixture having installed a manual clock.
            auto& clock = static_cast<foundation::ManualClock&>(foundation::Clock::current());
            clock.setNow(clock.now() + nextReportCost);
            nextReportCost = 0;
        }
    }
    std::vector<std::string> reports;
    double nextReportCost = 0;  // seconds
};

// key is the platform's identity for a finger, not the id the game sees; with the pixel ratio of 2
// set in SetUp, reports show x and y halved.
struct Touch {
    std::int64_t key;
    float x, y;  // drawable pixels
};

class TouchScenario : public testsupport::ManualTimeTest {
public:
    void SetUp() override {
        ManualTimeTest::SetUp();
        nimbo::CanvasLayout::reset(nullptr);
        nimbo::CanvasLayout::setDevicePixelRatio(2);
        // runtime.scriptEngine takes ownership; the raw pointer is kept only to read the reports
        // and to set the cost.
        engine = new RecordingEngine(&runtime);
        runtime.scriptEngine.reset(engine);
        // Without init the touch system ignores every batch, as the second test shows.
        touches.init();
    }

    using Op = void (TouchSystem::*)(TouchEventArray&);
    // Every touch in one call shares the timestamp, as in a single platform callback; the member
    // pointer picks the phase.
    void send(Op op, std::initializer_list<Touch> list, double timestamp) {
        TouchEventArray batch;
        for (const Touch& t : list) batch.add(t.key, t.x, t.y, timestamp);
        (touches.*op)(batch);
    }
    void began(std::initializer_list<Touch> list, double t = 0) { send(&TouchSystem::began, list, t); }
    void moved(std::initializer_list<Touch> list, double t = 0) { send(&TouchSystem::moved, list, t); }
    void ended(std::initializer_list<Touch> list, double t = 0) { send(&TouchSystem::ended, list, t); }
    void cancelled(std::initializer_list<Touch> list, double t = 0) { send(&TouchSystem::cancelled, list, t); }

    nimbo::NativeContext runtime;
    RecordingEngine* engine = nullptr;
    // Members are built in declaration order, so runtime exists before touches takes its address.
    TouchSystem touches{&runtime};
};

struct ScenarioCase {
    const char* name;
    std::function<void(TouchScenario&)> play;
    std::vector<std::string> reports;
};

TEST_F(TouchScenario, ScenarioTable) {
    // In the expected lines the report types are 0 start, 1 end, 2 move, 3 cancel and 4 tap.
    const ScenarioCase cases[] = {
        {"two fingers in one callback: one start each, ids 0 and 1, no tap at their ends",
         [](TouchScenario& s) {
             s.began({{11, 20, 20}, {12, 100, 60}}, 0);
             s.ended({{11, 20, 20}, {12, 100, 60}}, 0.1);
         },
         {"0 0:10,10", "0 1:50,30", "1 0:10,10", "1 1:50,30"}},
        {"a single finger lifted after 0.4 s inside a small box: end, then a tap at the same place",
         [](TouchScenario& s) {
             // From 20,20 to 30,28 pixels is 5 by 4 canvas units over 0.4 s, small and short
             // enough for a tap, which is reported after the end at the end's place.
             s.began({{11, 20, 20}}, 5.0);
             s.moved({{11, 30, 28}}, 5.2);
             s.ended({{11, 30, 28}}, 5.4);
         },
         {"0 0:10,10", "2 0:15,14", "1 0:15,14", "4 0:15,14"}},
        {"held 0.5 s, or moved 10 across: only the end",
         [](TouchScenario& s) {
             // A hold of 0.5 s gives no tap. Neither does the second finger, whose path went 10
             // units across before coming back near its start.
             s.began({{11, 20, 20}}, 1.0);
             s.ended({{11, 20, 20}}, 1.5);
             s.began({{11, 0, 0}}, 2.0);
             s.moved({{11, 20, 2}}, 2.1);
             s.moved({{11, 2, 2}}, 2.2);
             s.ended({{11, 2, 2}}, 2.3);
         },
         {"0 0:10,10", "1 0:10,10", "0 0:0,0", "2 0:10,1", "2 0:1,1", "1 0:1,1"}},
        {"drift below 0.01 is not reported and adds up from the stored position",
         [](TouchScenario& s) {
             // In units the positions are 10, 10.005, 10.009 and 10.011. The first two moves
             // differ from the stored 10 by less than 0.01 and are dropped without updating it, so
             // the third, 0.011 away, is reported.
             s.began({{11, 20, 20}});
             s.moved({{11, 20.01f, 20}});
             s.moved({{11, 20.018f, 20.01f}});
             s.moved({{11, 20.022f, 20.01f}});
         },
         {"0 0:10,10", "2 0:10.011,10.005"}},
        {"a move of an unknown finger starts it; an end of an unknown finger does nothing",
         [](TouchScenario& s) {
             // The unknown finger 11 gets a start report at its move position; key 99 was never
             // seen, so its end is ignored.
             s.moved({{11, 40, 40}});
             s.ended({{99, 40, 40}});
             s.moved({{11, 42, 40}});
         },
         {"0 0:20,20", "2 0:21,20"}},
        {"a move report of 12 ms: the frame's later moves wait for the flush, merged, latest positions",
         [](TouchScenario& s) {
             s.began({{11, 0, 0}, {12, 100, 100}});
             // The first move's report costs 12 ms, past the frame's budget, so the next two moves
             // are held and merged. The flush sends one move with the latest places, 30,0 and
             // 120,100 pixels. After the flush, moves are reported at once again.
             s.engine->nextReportCost = 0.012;
             s.moved({{11, 10, 0}});
             s.moved({{11, 20, 0}, {12, 120, 100}});
             s.moved({{11, 30, 0}});
             s.touches.flushPendingMoves();
             s.moved({{11, 40, 0}});
         },
         {"0 0:0,0", "0 1:50,50", "2 0:5,0", "2 0:15,0 1:60,50", "2 0:20,0"}},
        {"background with two fingers down: a cancel each at the last stored position; later ends do nothing",
         [](TouchScenario& s) {
             s.began({{11, 0, 0}, {12, 100, 100}});
             s.moved({{12, 110, 104}});
             // The cancels use the stored positions, including finger 12's move to 55,52; the
             // fingers are then gone, so the later ends match nothing.
             s.touches.cancelAllTouches();
             s.ended({{11, 0, 0}, {12, 110, 104}});
         },
         {"0 0:0,0", "0 1:50,50", "2 1:55,52", "3 0:0,0", "3 1:55,52"}},
        {"ids are table slots: a lifted finger's id goes to the next new finger; cancels report the batch position",
         [](TouchScenario& s) {
             // Finger 11 frees id 0 when it lifts, and finger 13 takes it; the cancel reports the
             // batch's own positions, 6,6 and 8,8 halved, not the stored ones.
             s.began({{11, 0, 0}});
             s.began({{12, 2, 2}});
             s.ended({{11, 0, 0}});
             s.began({{13, 4, 4}});
             s.cancelled({{13, 6, 6}, {12, 8, 8}});
         },
         {"0 0:0,0", "0 1:1,1", "1 0:0,0", "0 0:2,2", "3 0:3,3", "3 1:4,4"}},
    };
    for (const ScenarioCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case calls init again to clear the table, so every case starts from id 0.
        touches.init();
        engine->reports.clear();
        c.play(*this);
        EXPECT_EQ(engine->reports, c.reports);
    }
}

TEST_F(TouchScenario, NothingHappensBeforeInitAndBatchesOfMoreThanTenKeepEveryTouch) {
    // Never initialised, this second system reports nothing for a start.
    TouchSystem idle(&runtime);
    TouchEventArray batch;
    batch.add(1, 2, 2, 0);
    idle.began(batch);
    EXPECT_TRUE(engine->reports.empty());

    TouchEventArray many;
    // Twelve fingers, more than ten: each one gets a slot, and the last gets id 11 at 22,44
    // pixels, reported as 11,22.
    for (int i = 0; i < 12; ++i) many.add(100 + i, 2.0f * i, 4.0f * i, 0);
    touches.began(many);
    ASSERT_EQ(engine->reports.size(), 12u);
    EXPECT_EQ(engine->reports[11], "0 11:11,22");
    // began writes the assigned ids back over the batch's keys.
    EXPECT_EQ(many.keys[11], 11);  // keys become ids
    EXPECT_EQ(touches.activeCount(), 12);
}

// From the platform's touch on the GL view to the game's `onTouch`, the flush in the frame
// tick and the cancel when the app goes to the background.
class TouchPath : public runtimetest::RuntimeTest {};

TEST_F(TouchPath, PlatformTouchesReachOnTouchInCanvasSpace) {
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    nimbo::iOSNativeContext* runtime = player->getContext();
    auto window = ui::make<ui::Window>();
    window->addSubview(player->createNativeView(false));
    window->makeKeyAndVisible();
    run(runtime,
        "nimbo_native.onTouch = function(type, ids, xs, ys) {"
        "  record(type + ' ' + ids.join() + ' ' + xs.join() + ' ' + ys.join()); };");
    runtimetest::calls().clear();

    // The GL view's origin in window coordinates, so the touches below land 30,40 points inside
    // the view.
    ui::Point origin = player->eaglView()->convertPointToView({0, 0}, nullptr);
    auto& app = ui::Application::shared();
    app.sendTouch({1, ui::TouchPhase::Began, {origin.x + 30, origin.y + 40}});
    app.sendTouch({1, ui::TouchPhase::Moved, {origin.x + 31, origin.y + 42}});
    app.sendTouch({1, ui::TouchPhase::Ended, {origin.x + 31, origin.y + 42}});
    // Points times the content scale, divided by the same pixel ratio: points again.
    EXPECT_EQ(runtimetest::calls(),
              (std::vector<std::string>{"0 0 30 40", "2 0 31 42", "1 0 31 42", "4 0 31 42"}));

    runtimetest::calls().clear();
    app.sendTouch({2, ui::TouchPhase::Began, {origin.x + 10, origin.y + 10}});
    // Going to the background cancels the finger still held, at its last place; it got id 0 again
    // because the first finger had ended.
    player->onDidEnterBackground();
    EXPECT_EQ(runtimetest::calls(), (std::vector<std::string>{"0 0 10 10", "3 0 10 10"}));
}

}  // namespace
