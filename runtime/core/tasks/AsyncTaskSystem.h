#pragma once
// AsyncTaskSystem: the runtime system that owns the worker pool. init creates the
// process-wide AsyncTaskManager with four workers, update drains the main-thread queue
// once per frame, and destruction destroys the manager (queued work and callbacks are
// dropped).
#include "runtime/core/tasks/RuntimeSystem.h"

namespace nimbo {

class AsyncTaskSystem : public RuntimeSystem {
public:
    static constexpr int kWorkerCount = 4;

    explicit AsyncTaskSystem(NativeContext* runtime) : RuntimeSystem(runtime) {}
    ~AsyncTaskSystem() override;

    bool init() override;
    void update(double frameTime) override;
};

}  // namespace nimbo
