#pragma once
// MemoryUsageInfo: the low-memory state of the frame loop. A memory warning from the
// application is seen at the next frame and makes the state low; the state returns to
// normal once no warning is pending and the resident memory is under 40% of the physical
// memory. A warning that arrives while low is taken then, so the state can still recover
// (it never stays low for good).
#include <functional>

namespace nimbo {

class MemoryUsageInfo {
public:
    // Reads a size in megabytes.
    using Reader = std::function<double()>;

    // Observes the application's memory warnings. The readers default to the device's
    // physical memory and this process's resident memory.
    MemoryUsageInfo(Reader totalMemory = Reader(), Reader usedMemory = Reader());
    ~MemoryUsageInfo();
    MemoryUsageInfo(const MemoryUsageInfo&) = delete;
    MemoryUsageInfo& operator=(const MemoryUsageInfo&) = delete;

    void handleMemoryWarning() { warningReceived_ = true; }
    // Resident memory in megabytes; 0 when it cannot be read.
    double usedMemory() const;
    double totalMemory() const { return totalMemory_; }
    // Advances the state machine; true while memory is low.
    bool lowMemory();

    bool warningReceived() const { return warningReceived_; }
    bool lowMemoryState() const { return lowMemoryState_; }

private:
    Reader usedReader_;
    double totalMemory_ = 0;
    bool warningReceived_ = false;
    bool lowMemoryState_ = false;
};

}  // namespace nimbo
