/*
 * Tests the AudioSession singleton: category and activation changes with injected failures,
 * interruption notifications posted through the default NotificationCenter, and the
 * application-state hooks. The fixture resets the shared session before and after each test. It
 * observes the interruption notification and records each userInfo and whether it arrived on the
 * thread that built the fixture. Posts made on other threads are delivered only when advance(0),
 * from ManualTimeTest, runs the pending main-loop work.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "support/ManualTime.h"

using namespace media;
using foundation::Notification;
using foundation::NotificationCenter;

namespace {

class AudioSessionTest : public testsupport::ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        // Reset before observing, so that state left by another test cannot post into this one.
        AudioSession::sharedInstance().reset();
        NotificationCenter::defaultCenter().addObserver(AudioSessionInterruptionNotification, nullptr,
                                                        [this](const Notification& n) {
                                                            // Compared with mainId, the thread that constructed
                                                            // the fixture, which is also the thread that runs
                                                            // the test body.
                                                            onMainThread.push_back(std::this_thread::get_id() == mainId);
                                                            received.push_back(n.userInfo);
                                                        });
    }
    void TearDown() override {
        // Resetting again keeps a session left active or interrupted from reaching the next test.
        AudioSession::sharedInstance().reset();
        ManualTimeTest::TearDown();
    }
    std::thread::id mainId = std::this_thread::get_id();
    std::vector<foundation::Value> received;
    std::vector<bool> onMainThread;
};

TEST_F(AudioSessionTest, CategoryAndActivationWithTheirFailures) {
    AudioSession& session = AudioSession::sharedInstance();
    // SoloAmbient is the category after a reset.
    EXPECT_EQ(session.category(), AudioSessionCategorySoloAmbient);
    EXPECT_FALSE(session.isActive());

    std::string error;
    EXPECT_TRUE(session.setCategory(AudioSessionCategoryAmbient, &error));
    EXPECT_EQ(session.category(), AudioSessionCategoryAmbient);
    // An unknown category name is refused, and the error must name it.
    EXPECT_FALSE(session.setCategory("AVAudioSessionCategoryLoud", &error));
    EXPECT_NE(error.find("AVAudioSessionCategoryLoud"), std::string::npos) << error;
    EXPECT_EQ(session.category(), AudioSessionCategoryAmbient) << "a refused category changes nothing";

    EXPECT_TRUE(session.setActive(true));
    EXPECT_TRUE(session.isActive());

    // Injected failures hit the next call only and leave the state as it was.
    session.failNext(AudioSession::Operation::SetActive, "Session activation failed");
    // The injected message becomes the error text word for word.
    EXPECT_FALSE(session.setActive(false, &error));
    EXPECT_EQ(error, "Session activation failed");
    EXPECT_TRUE(session.isActive());
    // The very next call succeeds, showing that the injection was used up by one call.
    EXPECT_TRUE(session.setActive(false));
    session.failNext(AudioSession::Operation::SetCategory, "no category for you");
    EXPECT_FALSE(session.setCategory(AudioSessionCategoryPlayback, &error));
    EXPECT_EQ(error, "no category for you");
    EXPECT_TRUE(session.setCategory(AudioSessionCategoryPlayback));
}

TEST_F(AudioSessionTest, InterruptionsPostBeganThenEndedOnceEach) {
    AudioSession& session = AudioSession::sharedInstance();
    session.setActive(true);

    // Of the seven calls below, this end and the second begin post nothing.
    session.endInterruption();  // none running: nothing to say
    session.beginInterruption();
    session.beginInterruption();  // already running
    EXPECT_TRUE(session.isInterrupted());
    EXPECT_FALSE(session.isActive()) << "an interruption deactivates the session";
    // false leaves out the should-resume option, which shows up as option 0.
    session.endInterruption(false);
    session.endInterruption();
    EXPECT_FALSE(session.isInterrupted());
    session.beginInterruption();
    session.endInterruption(true);

    // Trace: begin posts Began, end(false) posts Ended, the following end has nothing running, and
    // the fresh begin and end(true) post the last two, four in all.
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0][AudioSessionInterruptionTypeKey], foundation::Value(AudioSessionInterruptionTypeBegan));
    // Began carries no option key, while each Ended here carries one.
    EXPECT_FALSE(received[0].contains(AudioSessionInterruptionOptionKey));
    EXPECT_EQ(received[1][AudioSessionInterruptionTypeKey], foundation::Value(AudioSessionInterruptionTypeEnded));
    EXPECT_EQ(received[1][AudioSessionInterruptionOptionKey], foundation::Value(0));
    EXPECT_EQ(received[3][AudioSessionInterruptionOptionKey], foundation::Value(AudioSessionInterruptionOptionShouldResume));
}

TEST_F(AudioSessionTest, InterruptionsFromAnotherThreadArriveOnTheMainRunLoopInOrder) {
    // Plays the role of the system interrupting from a thread of its own.
    std::thread system([] {
        AudioSession::sharedInstance().beginInterruption();
        AudioSession::sharedInstance().endInterruption();
    });
    // join ensures that both posts are queued before the checks run.
    system.join();
    EXPECT_TRUE(received.empty()) << "nothing is delivered on the interrupting thread";
    // Running the main loop once delivers the queued posts, in the order they were made.
    advance(0);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0][AudioSessionInterruptionTypeKey], foundation::Value(AudioSessionInterruptionTypeBegan));
    EXPECT_EQ(received[1][AudioSessionInterruptionTypeKey], foundation::Value(AudioSessionInterruptionTypeEnded));
    EXPECT_EQ(onMainThread, (std::vector<bool>{true, true}));
}

TEST_F(AudioSessionTest, AppStateHooksFollowTheLifecycle) {
    AudioSession& session = AudioSession::sharedInstance();
    // A reset leaves the application Active.
    EXPECT_EQ(session.applicationState(), ApplicationState::Active);
    session.applicationWillResignActive();
    EXPECT_EQ(session.applicationState(), ApplicationState::Inactive);
    session.applicationDidEnterBackground();
    EXPECT_EQ(session.applicationState(), ApplicationState::Background);
    // An interruption that ends in the background is still announced; its observers
    // read the state to defer their resume until the app is active again.
    session.beginInterruption();
    session.endInterruption();
    // Both arrive without advance because these calls come from the main thread.
    EXPECT_EQ(received.size(), 2u);
    // Coming back from the background passes through Inactive before Active.
    session.applicationWillEnterForeground();
    EXPECT_EQ(session.applicationState(), ApplicationState::Inactive);
    session.applicationDidBecomeActive();
    EXPECT_EQ(session.applicationState(), ApplicationState::Active);
}

}  // namespace
