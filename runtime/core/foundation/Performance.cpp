/*
 * Stores the monotonic start in seconds, and now() scales the elapsed seconds by 1000 to give
 * milliseconds.
 */
#include "runtime/core/foundation/Performance.h"

#include "platform/foundation/Clock.h"

namespace nimbo {

void Performance::start() {
    start_ = foundation::Clock::current().now();
    enabled_ = true;
}

double Performance::now() const {
    if (!enabled_) return 0;
    return (foundation::Clock::current().now() - start_) * 1000.0;
}

}  // namespace nimbo
