// JavaScript timers advanced by the frame time: when they fire (never before their delay,
// intervals at their pace), in which order, and what happens when callbacks add or remove
// timers during a tick.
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

class TimersTest : public scripttest::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        start();
        g_timers = &timers;
        define("addTimer", jsAddTimer);
        define("removeTimer", jsRemoveTimer);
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
    // Ticks with each frame time and returns the log after each tick.
    std::vector<std::string> run(const std::vector<float>& frames) {
        std::vector<std::string> logs;
        for (float f : frames) {
            timers.tick(f);
            logs.push_back(log());
        }
        return logs;
    }

    nimbo::Timers timers;
    size_t holdersBefore = 0;
};

TEST_F(TimersTest, FiringTable) {
    const float frame60 = 1.0f / 60;
    struct Case {
        const char* name;
        const char* setup;  // script run before the first tick, as in that tick's frame
        std::vector<float> frames;
        std::vector<std::string> logs;  // the log after each tick
    } cases[] = {
        {"delay 0 fires in the first tick", "addTimer(mark('a'), 0)", {0.016f, 0.016f}, {"a", "a"}},
        {"repeating delay 0 fires every tick",
         "addTimer(mark('a'), 0, true)",
         {0.016f, 0.016f, 0.016f},
         {"a", "aa", "aaa"}},
        {"a timer never fires in the frame it was made in",
         "addTimer(mark('a'), 16)",
         {0.016f, 0.016f},
         {"", "a"}},
        {"a one-shot fires in the first frame its delay after its own",
         "addTimer(mark('a'), 50)",
         {0.016f, 0.016f, 0.016f, 0.016f, 0.016f},
         {"", "", "", "", "a"}},
        {"100 ms at 60 frames a second is six frames, not seven",
         "addTimer(mark('a'), 100)",
         {frame60, frame60, frame60, frame60, frame60, frame60, frame60},
         {"", "", "", "", "", "", "a"}},
        {"frame times below a millisecond add up",
         "addTimer(mark('a'), 1)",
         {0.0004f, 0.0004f, 0.0004f, 0.0004f},
         {"", "", "", "a"}},
        {"a repeating timer fires at most once per frame and skips the beats it missed",
         "addTimer(mark('a'), 30, true)",
         {0.1f, 0.1f, 0.1f, 0.1f},
         {"", "a", "aa", "aaa"}},
        {"a late tick brings the next beat closer",
         "addTimer(mark('a'), 30, true)",
         {0.0f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f},
         {"", "", "a", "aa", "aa", "aaa"}},
        {"timers due in one frame fire in the order they fall due, ties in id order",
         "addTimer(mark('x'), 30); addTimer(mark('y'), 10); addTimer(mark('z'), 20); addTimer(mark('w'), 10)",
         {0.0f, 0.05f},
         {"", "ywzx"}},
        {"a timer removed before its tick never fires",
         "var id = addTimer(mark('a'), 0); removeTimer(id)",
         {0.016f, 0.016f},
         {"", ""}},
        {"a timer removed by one due before it in the same frame never fires",
         "var late = addTimer(mark('late'), 20); addTimer(function() { removeTimer(late); }, 10)",
         {0.0f, 0.05f},
         {"", ""}},
        {"a self-removing one-shot fires once",
         "var id = addTimer(function() { log += 'a'; removeTimer(id); }, 0)",
         {0.016f, 0.016f},
         {"a", "a"}},
        {"a self-removing repeating timer stops",
         "var id = addTimer(function() { log += 'a'; removeTimer(id); }, 10, true)",
         {0.01f, 0.01f, 0.01f},
         {"", "a", "a"}},
        {"a repeating timer removed by another stops",
         "var r = addTimer(mark('r'), 0, true); addTimer(function() { removeTimer(r); }, 20)",
         {0.01f, 0.01f, 0.01f, 0.01f},
         {"r", "rr", "rrr", "rrr"}},
        {"a zero-delay timer added during a tick runs in it, after the one that made it",
         "addTimer(function() { log += 'a'; addTimer(mark('b'), 0); }, 0)",
         {0.016f, 0.016f, 0.016f},
         {"ab", "ab", "ab"}},
        {"a zero-delay timer made by an early one runs before a later one due in that frame",
         "addTimer(function() { log += 'a'; addTimer(mark('b'), 0); }, 5); addTimer(mark('c'), 10)",
         {0.0f, 0.016f},
         {"", "abc"}},
        {"a repeating zero-delay timer added during a tick still fires once a tick",
         "addTimer(function() { log += 'a'; addTimer(mark('r'), 0, true); }, 0)",
         {0.016f, 0.016f},
         {"ar", "arr"}},
        {"a timer with a delay added during a tick waits for the next tick",
         "addTimer(function() { log += 'a'; addTimer(mark('b'), 1); }, 0)",
         {0.016f, 0.016f, 0.016f},
         {"a", "ab", "ab"}},
        {"a timer added during a tick counts from that tick",
         "addTimer(function() { log += 'a'; addTimer(mark('b'), 16); }, 0)",
         {0.016f, 0.016f, 0.016f},
         {"a", "ab", "ab"}},
        {"a throwing repeating timer keeps repeating",
         "addTimer(function() { log += 'a'; throw new Error('boom'); }, 0, true)",
         {0.016f, 0.016f},
         {"a", "aa"}},
    };
    for (const Case& c : cases) {
        eval("log = ''");
        eval(c.setup);
        EXPECT_EQ(run(c.frames), c.logs) << c.name;
        timers.clear();
    }
}

// A chain of zero-delay timers runs on within the frame as a browser runs it between frames:
// six links at once, then (past five nested callbacks) one every 4 ms of the frame's time,
// so twenty links take four frames at 60 a second rather than twenty, and a chain that
// never ends gives the frame back.
TEST_F(TimersTest, ZeroDelayChainsRunOnWithinTheFrame) {
    eval("var links = 0; function link() { if (++links < 20) addTimer(link, 0); } addTimer(link, 0);"
         "var endless = 0; function spin() { endless++; addTimer(spin, 0); } addTimer(spin, 0)");
    std::vector<std::string> counts;
    for (int frame = 0; frame < 5; ++frame) {
        timers.tick(1.0f / 60);
        counts.push_back(evalString("links + ' ' + endless"));
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"6 6", "10 10", "14 14", "18 18", "20 22"}));
}

// An interval keeps its pace between frames that do not divide it: 20 ms at 60 frames a
// second ticks 50 times a second (one frame in six has none), not every second frame.
TEST_F(TimersTest, IntervalsKeepTheirPace) {
    eval("var ticks = 0; addTimer(function() { ticks++; }, 20, true)");
    run(std::vector<float>(61, 1.0f / 60));  // the frame it was made in and a second more
    EXPECT_EQ(evalString("String(ticks)"), "50");
}

TEST_F(TimersTest, IdsStartAtOneAndAreNeverReused) {
    EXPECT_EQ(evalString("String(addTimer(mark('a'), 0))"), "1");
    EXPECT_EQ(evalString("String(addTimer(mark('b'), 0))"), "2");
    timers.tick(0.016f);  // both fire and are removed
    EXPECT_EQ(timers.size(), 0u);
    EXPECT_EQ(evalString("String(addTimer(mark('c'), 0))"), "3");
    EXPECT_EQ(evalString("String(addTimer(42, 0))"), "0");  // not a function: nothing added
    EXPECT_EQ(timers.size(), 1u);
}

TEST_F(TimersTest, RemovingUnknownIdsChangesNothing) {
    eval("addTimer(mark('a'), 10, true); addTimer(mark('b'), 20)");
    timers.tick(0.0f);  // both become active
    EXPECT_FALSE(timers.removeTimer(0));
    EXPECT_FALSE(timers.removeTimer(3));
    EXPECT_FALSE(timers.removeTimer(99));
    timers.tick(0.02f);
    EXPECT_EQ(log(), "ab");
    EXPECT_TRUE(timers.removeTimer(1));
    EXPECT_FALSE(timers.removeTimer(2));  // fired and removed
}

TEST_F(TimersTest, CallbacksAreReleasedWhenTimersEnd) {
    eval("addTimer(function() { log += 'a'; }, 0);"
         "var r = addTimer(function() { log += 'r'; }, 0, true);"
         "addTimer(function() { log += 'p'; }, 100)");
    EXPECT_EQ(nimbo::ScriptHolder::holderCount(), holdersBefore + 3);
    timers.tick(0.016f);  // the one-shot fires and lets go of its function
    EXPECT_EQ(nimbo::ScriptHolder::holderCount(), holdersBefore + 2);
    eval("removeTimer(r)");
    EXPECT_EQ(nimbo::ScriptHolder::holderCount(), holdersBefore + 1);
    timers.clear();
    EXPECT_EQ(nimbo::ScriptHolder::holderCount(), holdersBefore);
    EXPECT_EQ(timers.size(), 0u);
}

}  // namespace
