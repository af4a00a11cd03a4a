#include "platform/gl/CADisplayLink.h"

#include <vector>

#include "support/ManualTime.h"

namespace {

using gl::CADisplayLink;

class CADisplayLinkTest : public testsupport::ManualTimeTest {
protected:
    void TearDown() override {
        if (link) link->invalidate();
        link.reset();
        ManualTimeTest::TearDown();
    }

    // A link on the main run loop that records the frame number of each fire.
    void start(long interval) {
        link = CADisplayLink::displayLink([this](CADisplayLink& l) {
            fires.push_back(frame);
            timestamps.push_back(l.timestamp());
        });
        link->setFrameInterval(interval);
        link->addToRunLoop(foundation::RunLoop::main());
    }
    // Advances one refresh at a time, numbering the frames from 1.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            ++frame;
            advance(1.0 / 60);
        }
    }

    std::shared_ptr<CADisplayLink> link;
    std::vector<int> fires;
    std::vector<double> timestamps;
    int frame = 0;
};

TEST_F(CADisplayLinkTest, FiresAtEveryIntervalthManualFrame) {
    struct Case {
        long interval;
        std::vector<int> fires;
    } cases[] = {
        {1, {1, 2, 3, 4, 5, 6}},
        {2, {2, 4, 6}},
        {3, {3, 6}},
        {0, {1, 2, 3, 4, 5, 6}},  // clamped to 1
    };
    for (const Case& c : cases) {
        fires.clear();
        frame = 0;
        start(c.interval);
        frames(6);
        EXPECT_EQ(fires, c.fires) << "interval " << c.interval;
        link->invalidate();
    }
}

TEST_F(CADisplayLinkTest, AdvancingNSixtiethsGivesNTicksWithoutDrift) {
    start(1);
    advance(10.0 / 60);
    EXPECT_EQ(fires.size(), 10u);
    frames(600);
    EXPECT_EQ(fires.size(), 610u);
    // Timestamps are the refreshes' own times, one refresh apart.
    ASSERT_GE(timestamps.size(), 2u);
    EXPECT_NEAR(timestamps[1] - timestamps[0], link->duration(), 1e-9);
    EXPECT_NEAR(link->targetTimestamp() - link->timestamp(), 1.0 / 60, 1e-9);
    EXPECT_NEAR(timestamps.back(), now(), 1e-6);
}

TEST_F(CADisplayLinkTest, PauseStopsFiresAndResumeStartsCountingAgain) {
    start(2);
    frames(2);
    EXPECT_EQ(fires, (std::vector<int>{2}));
    link->setPaused(true);
    frames(5);  // frames 3..7
    EXPECT_EQ(fires, (std::vector<int>{2}));
    link->setPaused(false);
    frames(4);  // frames 8..11: every second one after the resume
    EXPECT_EQ(fires, (std::vector<int>{2, 9, 11}));
}

// Held refreshes pass without a fire; released, the link fires at the next refresh,
// not once for each refresh it let pass.
TEST_F(CADisplayLinkTest, HeldRefreshesPassWithoutFiring) {
    start(1);
    frames(2);
    CADisplayLink::setRefreshesHeld(true);
    frames(120);
    CADisplayLink::setRefreshesHeld(false);
    EXPECT_EQ(fires, (std::vector<int>{1, 2}));
    frames(1);
    EXPECT_EQ(fires, (std::vector<int>{1, 2, 123}));
}

TEST_F(CADisplayLinkTest, InvalidateFromItsOwnCallbackEndsIt) {
    int calls = 0;
    auto self = CADisplayLink::displayLink([&](CADisplayLink& l) {
        ++calls;
        l.invalidate();
    });
    std::weak_ptr<CADisplayLink> weak = self;
    self->addToRunLoop(foundation::RunLoop::main());
    self.reset();  // the run loop keeps it while it is scheduled
    EXPECT_FALSE(weak.expired());
    frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(foundation::RunLoop::main().nextTimerTime(), -1.0);
}

TEST_F(CADisplayLinkTest, LinksTickTogetherOnTheRefreshGrid) {
    advance(0.005);  // between two refreshes
    start(1);
    std::vector<double> second;
    auto other = CADisplayLink::displayLink([&](CADisplayLink& l) { second.push_back(l.timestamp()); });
    advance(0.004);
    other->addToRunLoop(foundation::RunLoop::main());
    advance(2.0 / 60);
    EXPECT_EQ(timestamps, second);
    EXPECT_EQ(timestamps.size(), 2u);
    other->invalidate();
}

}  // namespace
