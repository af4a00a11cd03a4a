#pragma once
// RuntimeSystem: base of the runtime systems that the runtime object creates, initialises
// and updates once per frame (tasks, images, WebSocket). The other systems are plain
// classes with their own operations.
namespace nimbo {

class NativeContext;

class RuntimeSystem {
public:
    explicit RuntimeSystem(NativeContext* runtime) : runtime_(runtime) {}
    RuntimeSystem(const RuntimeSystem&) = delete;
    RuntimeSystem& operator=(const RuntimeSystem&) = delete;
    virtual ~RuntimeSystem() = default;

    virtual bool init() { return true; }
    // Once per frame with the seconds since the last frame.
    virtual void update(double frameTime) {}

    NativeContext* runtime() const { return runtime_; }

protected:
    NativeContext* runtime_;
};

}  // namespace nimbo
