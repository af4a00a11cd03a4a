#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "app/LogWatch.h"
#include "platform/foundation/Log.h"

namespace {

// A thread logs without pause while watches come and go: no watch's listener is called
// once its watch has ended (a logging thread calls its copy of a sink after the log's lock).
TEST(LogWatchTest, NoListenerIsCalledAfterItsWatchEnds) {
    auto quiet = foundation::setLogSink([](foundation::LogLevel, std::string_view, std::string_view) {});
    std::atomic<bool> running{true};
    std::thread logger([&] {
        while (running) foundation::log(foundation::LogLevel::Info, "watch-test", "a line");
    });
    int lateCalls = 0;
    for (int round = 0; round < 2000; ++round) {
        auto ended = std::make_shared<std::atomic<bool>>(false);
        auto late = std::make_shared<std::atomic<int>>(0);
        {
            app::LogWatch watch([ended, late](std::string_view) {
                if (*ended) ++*late;
            });
            std::this_thread::yield();
        }
        *ended = true;
        std::this_thread::yield();
        lateCalls += *late;
    }
    running = false;
    logger.join();
    foundation::setLogSink(std::move(quiet));
    EXPECT_EQ(lateCalls, 0);
}

}  // namespace
