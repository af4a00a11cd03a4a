/*
 * Checks view animations on the simulated clock. Model values take their end value at once, while
 * presentation values interpolate between start and end. Completion blocks run once: with true at
 * the scheduled end, or with false when the animation is removed. Spring and transition calls are
 * logged to AnimationLog with their parameters. Layer key-path animations repeat by count or
 * endlessly, and animating views refuse hit tests unless user interaction is allowed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTest.h"
#include "platform/ui/AnimationLog.h"
#include "platform/ui/View.h"

using namespace ui;

namespace {

class AnimationTest : public uitest::UiTest {};

TEST_F(AnimationTest, FadeWithDelayCompletesExactlyAtItsTime) {
    auto window = makeWindow();
    auto v = make<View>(Rect{0, 0, 10, 10});
    window->addSubview(v);
    double finishedAt = -1;
    bool finishedFlag = false;
    double start = now();
    // A 0.6 s delay then a 1.0 s fade: the presentation alpha holds at 1 until 0.6 s, is 0.5 at
    // 1.1 s, and reaches 0 at 1.6 s.
    View::animate(1.0, 0.6, AnimationOptionNone, [&] { v->setAlpha(0); },
                  [&](bool finished) {
                      finishedAt = now();
                      finishedFlag = finished;
                  });
    EXPECT_EQ(v->alpha(), 0);  // the model value is the end value at once
    advance(0.5);
    EXPECT_DOUBLE_EQ(v->presentationAlpha(), 1);  // still waiting for its delay
    advance(0.6);                                 // 1.1 s: half way through the fade
    EXPECT_NEAR(v->presentationAlpha(), 0.5, 1e-9);
    EXPECT_LT(finishedAt, 0);
    advance(0.49);
    EXPECT_LT(finishedAt, 0);
    advance(0.02);
    // The clock has reached 1.61, yet now() inside the completion read exactly 1.6. So advance
    // must run the completion at its scheduled time rather than at the end of the step.
    EXPECT_DOUBLE_EQ(finishedAt, start + 1.6);
    EXPECT_TRUE(finishedFlag);
    EXPECT_DOUBLE_EQ(v->presentationAlpha(), 0);
    EXPECT_TRUE(v->layer().animationKeys().empty());
}

TEST_F(AnimationTest, NothingToAnimateCompletesOnTheNextTurn) {
    auto v = make<View>(Rect{0, 0, 10, 10});
    int calls = 0;
    // Alpha is already 1, so there is nothing to animate. The completion still runs with true (a
    // false would add 100) on the next turn, ignoring the 1.0 s delay and 2.0 s duration, but not
    // synchronously.
    View::animate(2.0, 1.0, AnimationOptionNone, [&] { v->setAlpha(1); }, [&](bool f) { calls += f ? 1 : 100; });
    EXPECT_EQ(calls, 0);
    advance(0.001);
    EXPECT_EQ(calls, 1);
}

TEST_F(AnimationTest, RemovingAnimationsFinishesEarlyWithFalse) {
    auto v = make<View>(Rect{0, 0, 10, 10});
    std::vector<bool> results;
    View::animate(1.0, [&] { v->setCenter({100, 100}); }, [&](bool f) { results.push_back(f); });
    advance(0.25);
    // The 10 × 10 view's origin moves from 0 to 95 as the center goes from 5 to 100. A quarter of
    // the way through, that is 95 × 0.25 = 23.75.
    EXPECT_NEAR(v->presentationFrame().origin.x, (100 - 5) * 0.25, 1e-9);
    v->layer().removeAllAnimations();
    advance(0.001);
    EXPECT_EQ(results, std::vector<bool>{false});
    advance(2);
    EXPECT_EQ(results, std::vector<bool>{false});  // and never again
    // Once removed, the presentation jumps to the model value, which is already (95, 95).
    EXPECT_EQ(v->presentationFrame().origin, (Point{95, 95}));
}

TEST_F(AnimationTest, SpringAndTransitionKindsAreRecorded) {
    auto v = make<View>(Rect{0, 0, 10, 10});
    bool springDone = false, transitionDone = false;
    View::animateWithSpring(0.5, 0, 0.6, 0.8, AnimationOptionNone, [&] { v->setTransform(AffineTransform::identity().translated(0, 600)); },
                            [&](bool) { springDone = true; });
    View::transition(v, 0.3, AnimationOptionTransitionCrossDissolve, [&] { v->setHidden(true); },
                     [&](bool) { transitionDone = true; });
    const auto& log = AnimationLog::shared().records();
    // One record per call, in call order. The spring's keyPaths list only the property its block
    // changed.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, "spring");
    EXPECT_DOUBLE_EQ(log[0].damping, 0.6);
    EXPECT_DOUBLE_EQ(log[0].initialVelocity, 0.8);
    EXPECT_EQ(log[0].keyPaths, std::vector<std::string>{"transform"});
    EXPECT_EQ(log[1].kind, "transition");
    EXPECT_EQ(log[1].options, static_cast<unsigned>(AnimationOptionTransitionCrossDissolve));
    EXPECT_EQ(v->layer().animationForKey("transform")->kind, Animation::Kind::Spring);
    // The 0.3 s transition has ended at 0.31 s, but the 0.5 s spring has not. It finishes by 0.51
    // s.
    advance(0.31);
    EXPECT_TRUE(transitionDone);
    EXPECT_FALSE(springDone);
    advance(0.2);
    EXPECT_TRUE(springDone);
}

TEST_F(AnimationTest, LayerKeyPathAnimationsWithKeysAndRepeats) {
    auto v = make<View>(Rect{0, 0, 10, 10});
    auto spin = Animation::basic("transform.rotation.z");
    spin->fromValue = 0.0;
    spin->toValue = 2 * M_PI;
    spin->duration = 2;
    spin->repeatCount = HUGE_VAL;
    v->layer().addAnimation(spin, "spin");
    auto move = Animation::basic("position");
    move->fromValue = Point{0, 0};
    move->toValue = Point{100, 0};
    move->duration = 0.5;
    move->repeatCount = 3;
    bool moveStopped = false;
    move->onStop = [&](bool finished) { moveStopped = finished; };
    v->layer().addAnimation(move, "move");
    // Keys are listed in the order the animations were added.
    EXPECT_EQ(v->layer().animationKeys(), (std::vector<std::string>{"spin", "move"}));
    EXPECT_TRUE(v->layer().animationForKey("spin")->isEndless());
    EXPECT_DOUBLE_EQ(v->layer().animationForKey("move")->repeatCount, 3);

    advance(3.5);  // the spin is at 1.75 turns of 2 s each: 3/4 of a turn into the second
    auto angle = std::get<double>(v->layer().presentationValue("transform.rotation.z", 0.0));
    EXPECT_NEAR(angle, 1.5 * M_PI, 1e-9);
    EXPECT_TRUE(moveStopped);  // 3 x 0.5 s ended at 1.5 s
    // The finished move is dropped from the keys, while the endless spin stays until it is removed
    // by key.
    EXPECT_EQ(v->layer().animationKeys(), std::vector<std::string>{"spin"});
    v->layer().removeAnimationForKey("spin");
    EXPECT_TRUE(v->layer().animationKeys().empty());
}

TEST_F(AnimationTest, AnimatingViewsTakeNoTouchesUnlessAllowed) {
    auto window = makeWindow();
    auto v = make<View>(Rect{0, 0, 100, 100});
    window->addSubview(v);
    View::animate(1.0, [&] { v->setAlpha(0.5); });
    // While the fade runs without AllowUserInteraction, the hit test skips the view and returns
    // the window behind it.
    EXPECT_EQ(window->hitTest({50, 50}, nullptr).get(), window.get());
    advance(1.01);
    EXPECT_EQ(window->hitTest({50, 50}, nullptr).get(), v.get());
    View::animate(1.0, 0, AnimationOptionAllowUserInteraction, [&] { v->setAlpha(1); });
    // With AllowUserInteraction the view takes touches even while animating.
    EXPECT_EQ(window->hitTest({50, 50}, nullptr).get(), v.get());
    advance(1.01);
    // An endless pulse blocks touches until it is removed, and then completes with false.
    bool finished = true;
    View::animate(0.5, 0, AnimationOptionRepeat | AnimationOptionAutoreverse, [&] { v->setAlpha(0.8); },
                  [&](bool f) { finished = f; });
    advance(10);
    // Repeat with autoreverse never ends on its own, so after 10 s the view still refuses touches.
    EXPECT_EQ(window->hitTest({50, 50}, nullptr).get(), window.get());
    v->layer().removeAllAnimations();
    advance(0.01);
    EXPECT_FALSE(finished);
    EXPECT_EQ(window->hitTest({50, 50}, nullptr).get(), v.get());
}

}  // namespace
