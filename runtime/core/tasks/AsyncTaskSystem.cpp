#include "runtime/core/tasks/AsyncTaskSystem.h"

#include "runtime/core/tasks/AsyncTaskManager.h"

namespace nimbo {

AsyncTaskSystem::~AsyncTaskSystem() { AsyncTaskManager::destroy(); }

bool AsyncTaskSystem::init() {
    if (!AsyncTaskManager::create()) return false;
    // A worker whose thread cannot start is reported by addWorker; the runtime goes on
    // with the others.
    for (int i = 0; i < kWorkerCount; ++i) AsyncTaskManager::addWorker(runtime_);
    return true;
}

void AsyncTaskSystem::update(double) { AsyncTaskManager::runMainThreadCallbacks(); }

}  // namespace nimbo
