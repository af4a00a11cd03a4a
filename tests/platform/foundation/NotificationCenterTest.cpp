#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "support/ManualTime.h"

using namespace foundation;

namespace {

class NotificationCenterTest : public testsupport::ManualTimeTest {
protected:
    NotificationCenter& center = NotificationCenter::defaultCenter();
};

TEST_F(NotificationCenterTest, DeliversOnThePostingThread) {
    std::thread::id deliveredOn;
    std::string seen;
    center.addObserver("NimboExCall2017N2", nullptr, [&](const Notification& n) {
        deliveredOn = std::this_thread::get_id();
        seen = n.userInfo["functionName"].asString();
    });
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        center.post("NimboExCall2017N2", nullptr, Value::dictionary({{"functionName", "__pay"}}));
    });
    worker.join();
    EXPECT_EQ(deliveredOn, workerId);
    EXPECT_EQ(seen, "__pay");
}

TEST_F(NotificationCenterTest, MatchesByNameAndSenderAndStopsAfterRemoval) {
    int sender = 0, other = 0;
    int any = 0, fromSender = 0, all = 0;
    auto t1 = center.addObserver("a", nullptr, [&](const Notification&) { ++any; });
    center.addObserver("a", &sender, [&](const Notification&) { ++fromSender; });
    center.addObserver("", nullptr, [&](const Notification&) { ++all; });
    center.post("a", &sender);
    center.post("a", &other);
    center.post("b");
    EXPECT_EQ(any, 2);
    EXPECT_EQ(fromSender, 1);
    EXPECT_EQ(all, 3);
    center.removeObserver(t1);
    center.post("a");
    EXPECT_EQ(any, 2);
}

struct Listener {
    int hits = 0;
    void onEvent(const Notification&) { ++hits; }
};

TEST_F(NotificationCenterTest, MemberObserverIsRemovedWithItsObject) {
    Listener l;
    center.addObserver(&l, &Listener::onEvent, "x");
    center.addObserver(&l, &Listener::onEvent, "y");
    center.post("x");
    center.post("y");
    center.removeObserver(&l);
    center.post("x");
    EXPECT_EQ(l.hits, 2);
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalled) {
    int second = 0;
    ObserverToken t2 = 0;
    center.addObserver("n", nullptr, [&](const Notification&) { center.removeObserver(t2); });
    t2 = center.addObserver("n", nullptr, [&](const Notification&) { ++second; });
    center.post("n");
    EXPECT_EQ(second, 0);
}

TEST_F(NotificationCenterTest, QueueObserverRunsOnThatQueue) {
    bool ran = false;
    center.addObserver("q", nullptr, [&](const Notification&) { ran = true; }, dispatch::mainQueue());
    center.post("q");
    EXPECT_FALSE(ran);
    advance(0);
    EXPECT_TRUE(ran);
}

}  // namespace
