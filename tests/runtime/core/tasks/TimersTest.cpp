// JavaScript timers on a clock that the test moves, between frames and inside callbacks (a
// callback's work): when they fire (never before their time, counted from the moment they
// were made; intervals at their pace), in which order, and what happens when callbacks add
// or remove timers during a tick.
#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/core/script/ScriptFixture.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/core/tasks/Timers.h"

namespace {

using nimbo::ScriptValue;

nimbo::Timers* g_timers = nullptr;
double g_clockMs = 0;  // the page's clock of the test

// addTimer(fn, delay, repeat) and removeTimer(id) as the runtime's native object offers them.
JSValueRef jsAddTimer(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
    nimbo::CoreFunction* fn = argc > 0 ? nimbo::CoreFunction::fromScript(ctx, argv[0]) : nullptr;
    if (!fn) return ScriptValue::makeNumber(ctx, 0);
    uint32_t delay = argc > 1 ? ScriptValue::toUInt(ctx, argv[1]) : 0;
    bool repeat = argc > 2 && ScriptValue::toBool(ctx, argv[2]);
    uint32_t id = g_timers->addTimer(repeat, static_cast<int>(delay), fn);
    fn->releaseRef();
    return ScriptValue::makeNumber(ctx, id);
}

JSValueRef jsRemoveTimer(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
    g_timers->removeTimer(argc > 0 ? ScriptValue::toUInt(ctx, argv[0]) : 0);
    return JSValueMakeUndefined(ctx);
}

// work(ms): a callback that works for that long (the clock moves on).
JSValueRef jsWork(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
    g_clockMs += argc > 0 ? ScriptValue::toNumber(ctx, argv[0]) : 0;
    return JSValueMakeUndefined(ctx);
}

class TimersTest : public scripttest::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        start();
        g_clockMs = 0;
        g_timers = &timers;
        define("addTimer", jsAddTimer);
        define("removeTimer", jsRemoveTimer);
        define("work", jsWork);
        eval("var log = ''; function mark(s) { return function() { log += s; }; }");
        holdersBefore = nimbo::ScriptHolder::holderCount();
    }
    void TearDown() override {
        timers.clear();
        g_timers = nullptr;
        ScriptTest::TearDown();
    }
    void define(const char* name, JSObjectCallAsFunctionCallback fn) {
        JSStringRef s = JSStringCreateWithUTF8CString(name);
        setGlobal(name, JSObjectMakeFunctionWithCallback(ctx, s, fn));
        JSStringRelease(s);
    }
    std::string log() { return evalString("log"); }
    // For each frame time (milliseconds): the clock moves on, the timers tick; the log
    // after each tick.
    std::vector<std::string> run(const std::vector<double>& frames) {
        std::vector<std::string> logs;
        for (double ms : frames) {
            g_clockMs += ms;
            timers.tick(static_cast<float>(ms / 1000));
            logs.push_back(log());
        }
        return logs;
    }

    nimbo::Timers timers{[] { return g_clockMs; }};
    size_t holdersBefore = 0;
};

TEST_F(TimersTest, FiringTable) {
    const double frame60 = 1000.0 / 60;
    struct Case {
        const char* name;
        const char* setup;  // script run at the clock's start, before the first tick
        std::vector<double> frames;
        std::vector<std::string> logs;  // the log after each tick
    } cases[] = {
        {"delay 0 fires in the first tick", "addTimer(mark('a'), 0)", {16, 16}, {"a", "a"}},
        {"a timer fires in the first tick at or after its time, never before",
         "addTimer(mark('a'), 16)",
         {15, 0.5, 0.5, 16},
         {"", "", "a", "a"}},
        {"100 ms at 60 frames a second is six frames",
         "addTimer(mark('a'), 100)",
         {frame60, frame60, frame60, frame60, frame60, frame60},
         {"", "", "", "", "", "a"}},
        {"a timer made after a callback's work counts from then, not from the tick",
         "addTimer(function() { log += 'a'; work(60); addTimer(mark('b'), 100); }, 0)",
         {16, 90, 10},
         {"a", "a", "ab"}},
        {"a timer made after work between frames counts from then",
         "work(300); addTimer(mark('a'), 500)",
         {400, 99, 1},
         {"", "", "a"}},
        {"an interval shorter than a frame runs once a tick, in due order with the others",
         "addTimer(mark('i'), 10, true); addTimer(mark('t'), 25)",
         {30, 5, 5},
         {"it", "it", "iti"}},
        {"after a 1 s stall a 10 ms interval runs one beat, then goes on at its pace from then",
         "addTimer(mark('i'), 10, true)",
         {1000, 5, 4.9, 0.1, 10, 10},
         {"i", "i", "i", "ii", "iii", "iiii"}},
        {"after a stall a 300 ms interval runs once, its next beat 300 ms later",
         "addTimer(mark('i'), 300, true)",
         {1000, 1, 298, 1},
         {"i", "i", "i", "ii"}},
        {"an interval that costs more than its period runs once a tick, a period after it began",
         "addTimer(function() { work(12); log += 'i'; }, 10, true)",
         {100, 16},
         {"i", "ii"}},
        {"an overdue interval runs once a tick however many beats it missed",
         "addTimer(function() { work(5); log += 'i'; }, 2, true)",
         {100, 1, 16},
         {"i", "ii", "iii"}},
        {"a late tick brings the next beat closer",
         "addTimer(mark('a'), 30, true)",
         {0, 20, 20, 20, 20, 20},
         {"", "", "a", "aa", "aa", "aaa"}},
        {"a repeating delay 0 fires once a tick",
         "addTimer(mark('a'), 0, true)",
         {16, 0, 16},
         {"a", "aa", "aaa"}},
        {"timers due in one frame fire in the order they fall due, ties in id order",
         "addTimer(mark('x'), 30); addTimer(mark('y'), 10); addTimer(mark('z'), 20); addTimer(mark('w'), 10)",
         {0, 50},
         {"", "ywzx"}},
        {"a timer removed before its tick never fires",
         "var id = addTimer(mark('a'), 0); removeTimer(id)",
         {16, 16},
         {"", ""}},
        {"a timer removed by one due before it in the same frame never fires",
         "var late = addTimer(mark('late'), 20); addTimer(function() { removeTimer(late); }, 10)",
         {0, 50},
         {"", ""}},
        {"a self-removing one-shot fires once",
         "var id = addTimer(function() { log += 'a'; removeTimer(id); }, 0)",
         {16, 16},
         {"a", "a"}},
        {"a self-removing repeating timer stops",
         "var id = addTimer(function() { log += 'a'; removeTimer(id); }, 10, true)",
         {30, 30},
         {"a", "a"}},
        {"a repeating timer removed by one due before its next beat stops",
         "var r = addTimer(mark('r'), 5, true); addTimer(function() { removeTimer(r); }, 12)",
         {10, 10},
         {"r", "r"}},
        {"a zero-delay timer made in a tick runs in it, after the one that made it",
         "addTimer(function() { log += 'a'; addTimer(mark('b'), 0); }, 0)",
         {16, 16},
         {"ab", "ab"}},
        {"a zero-delay timer made in a tick runs after the timers already due",
         "addTimer(function() { log += 'a'; addTimer(mark('b'), 0); }, 5); addTimer(mark('c'), 10)",
         {16},
         {"acb"}},
        {"a timer with a delay made in a tick waits for a later tick",
         "addTimer(function() { log += 'a'; addTimer(mark('b'), 16); }, 0)",
         {16, 15, 1},
         {"a", "a", "ab"}},
        {"a throwing repeating timer keeps repeating",
         "addTimer(function() { log += 'a'; throw new Error('boom'); }, 10, true)",
         {10, 10},
         {"a", "aa"}},
    };
    for (const Case& c : cases) {
        eval("log = ''");
        eval(c.setup);
        EXPECT_EQ(run(c.frames), c.logs) << c.name;
        timers.clear();
    }
}

// A chain of zero-delay timers runs its first six links at once; past five nested callbacks
// each link waits 4 ms from the moment it is made, so a later tick runs it (here, with ticks
// only at frames, the next frame). A frame that came late does not let the clamped links run
// back to back, and a chain that never ends gives the frame back.
TEST_F(TimersTest, ZeroDelayChainsRunSixLinksThenOneAFrame) {
    eval("var links = 0; function link() { if (++links < 20) addTimer(link, 0); } addTimer(link, 0);"
         "var endless = 0; function spin() { endless++; addTimer(spin, 0); } addTimer(spin, 0)");
    std::vector<std::string> counts;
    for (double ms : {100.0, 1000.0 / 60, 1000.0 / 60, 1000.0 / 60}) {
        run({ms});
        counts.push_back(evalString("links + ' ' + endless"));
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"6 6", "7 7", "8 8", "9 9"}));
}

// Intervals keep their pace at 60 frames a second: 20 ms ticks 50 times a second (one frame
// in six has none). One shorter than a frame runs once a frame where only the frames tick,
// and at its pace with the ticks the host runs between the frames at the next timer's time:
// 10 ms 100 times a second, 5 ms 200 times.
TEST_F(TimersTest, IntervalsKeepTheirPace) {
    const struct {
        int interval;
        bool ticksBetweenFrames;
        int ticks;
    } cases[] = {{20, false, 50}, {10, false, 60}, {5, false, 60}, {20, true, 50}, {10, true, 100}, {5, true, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + (c.ticksBetweenFrames ? " with ticks between frames" : ""));
        eval("var ticks = 0; addTimer(function() { ticks++; }, " + std::to_string(c.interval) + ", true)");
        const double start = g_clockMs;
        for (int frame = 1; frame <= 60; ++frame) {  // a second
            const double frameTime = start + frame * 1000.0 / 60;
            while (c.ticksBetweenFrames && timers.nextDue() < frameTime) {
                g_clockMs = timers.nextDue();
                timers.tick(0);
            }
            g_clockMs = frameTime;
            timers.tick(1.0f / 60);
        }
        EXPECT_EQ(evalString("String(ticks)"), std::to_string(c.ticks));
        timers.clear();
    }
}

TEST_F(TimersTest, IdsStartAtOneAndAreNeverReused) {
    EXPECT_EQ(evalString("String(addTimer(mark('a'), 0))"), "1");
    EXPECT_EQ(evalString("String(addTimer(mark('b'), 0))"), "2");
    run({16});  // both fire and are removed
    EXPECT_EQ(timers.size(), 0u);
    EXPECT_EQ(evalString("String(addTimer(mark('c'), 0))"), "3");
    EXPECT_EQ(evalString("String(addTimer(42, 0))"), "0");  // not a function: nothing added
    EXPECT_EQ(timers.size(), 1u);
}

TEST_F(TimersTest, RemovingUnknownIdsChangesNothing) {
    eval("addTimer(mark('a'), 10, true); addTimer(mark('b'), 20)");
    run({0});  // both become active
    EXPECT_FALSE(timers.removeTimer(0));
    EXPECT_FALSE(timers.removeTimer(3));
    EXPECT_FALSE(timers.removeTimer(99));
    run({20});
    EXPECT_EQ(log(), "ab");  // each once, in the order they fell due
    EXPECT_TRUE(timers.removeTimer(1));
    EXPECT_FALSE(timers.removeTimer(2));  // fired and removed
}

// Among many timers, with gaps in their ids where timers fired and went: removing one
// cancels that one only, whether it is active or was added since the last tick.
TEST_F(TimersTest, RemovingOneOfManyCancelsThatOne) {
    eval("var fired = [], ids = [];"
         "for (var i = 0; i < 300; i++) (function (i) {"
         "  ids.push(addTimer(function() { fired.push(i); }, i % 2 ? 0 : 50));"
         "})(i);");
    run({0});  // the odd ones fire and go; the even ones stay, active
    eval("for (var i = 300; i < 400; i++) (function (i) {"
         "  ids.push(addTimer(function() { fired.push(i); }, 50));"
         "})(i);"
         "fired = [];"
         "for (var i = 0; i < 400; i += 6) removeTimer(ids[i]);");
    EXPECT_FALSE(timers.removeTimer(2));  // odd: fired and went
    run({50});
    EXPECT_EQ(evalString("fired.length + ' ' + fired.every(function (i) { return i % 6 && (i >= 300 || i % 2 === 0); })"),
              "183 true");
}

TEST_F(TimersTest, CallbacksAreReleasedWhenTimersEnd) {
    eval("addTimer(function() { log += 'a'; }, 0);"
         "var r = addTimer(function() { log += 'r'; }, 10, true);"
         "addTimer(function() { log += 'p'; }, 100)");
    EXPECT_EQ(nimbo::ScriptHolder::holderCount(), holdersBefore + 3);
    run({16});  // the one-shot fires and lets go of its function
    EXPECT_EQ(nimbo::ScriptHolder::holderCount(), holdersBefore + 2);
    eval("removeTimer(r)");
    EXPECT_EQ(nimbo::ScriptHolder::holderCount(), holdersBefore + 1);
    timers.clear();
    EXPECT_EQ(nimbo::ScriptHolder::holderCount(), holdersBefore);
    EXPECT_EQ(timers.size(), 0u);
}

// Without a clock (pages stepped frame by frame by hand) the time is the sum of the frame
// times: a timer fires in the first tick at or after its time.
TEST_F(TimersTest, WithoutAClockTheTimeIsTheSumOfTheFrameTimes) {
    nimbo::Timers byFrames;
    g_timers = &byFrames;
    eval("addTimer(mark('a'), 50); addTimer(mark('r'), 20, true)");
    std::vector<std::string> logs;
    for (int frame = 0; frame < 4; ++frame) {
        byFrames.tick(0.016f);
        logs.push_back(log());
    }
    EXPECT_EQ(logs, (std::vector<std::string>{"", "r", "rr", "rrar"}));
    byFrames.clear();
    g_timers = &timers;
}

}  // namespace
