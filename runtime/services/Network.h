#pragma once
// Network: the runtime's HTTP component and its resource cache. This is the runtime's slot
// for it: the resource cache that resolves local copies, and the lifecycle calls the
// runtime makes; requests are not served yet.
#include "runtime/services/ResourceCache.h"

namespace nimbo {

class Network {
public:
    explicit Network(int runtimeMode) : resourceCache_(runtimeMode) {}
    bool init() { return true; }
    void pause() {}
    void resume() {}
    void stop() {}
    ResourceCache* resourceCache() { return &resourceCache_; }

private:
    ResourceCache resourceCache_;
};

}  // namespace nimbo
