/*
 * Carries connection events from any thread to the owning WebSocket on the main thread, and
 * manages the bridge's reference count. Each event is wrapped in a main-thread task that holds one
 * bridge reference through a shared_ptr. That reference is released when the task is destroyed,
 * whether or not it ran. The mutex guards owner_, so clearOwner on the main thread and events from
 * other threads see one value.
 */
#include "runtime/services/net/WebSocketImpl.h"

#include <memory>

#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/net/WebSocket.h"

namespace nimbo {

namespace {
// Counts constructions minus destructions, for liveCount.
std::atomic<int> g_liveBridges{0};
}

int WebSocketImpl::liveCount() { return g_liveBridges.load(); }

WebSocketImpl::WebSocketImpl(WebSocket* owner) : owner_(owner) { ++g_liveBridges; }

WebSocketImpl::~WebSocketImpl() { --g_liveBridges; }

void WebSocketImpl::clearOwner() {
    std::lock_guard<std::mutex> lock(mutex_);
    owner_ = nullptr;
}

std::shared_ptr<WebSocketImpl> WebSocketImpl::adoptReference() {
    // The deleter releases instead of deleting. This way the adopted reference goes when the last
    // copy of the handle goes.
    return std::shared_ptr<WebSocketImpl>(this, [](WebSocketImpl* bridge) { bridge->release(); });
}

void WebSocketImpl::post(std::function<void(WebSocket&)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Once the owner has let go, events are not posted at all.
    if (!owner_) return;
    addRef();  // the task's; the owner's keeps the bridge should the task be dropped right here
    AsyncTaskManager::runOnMainThread([this, hold = adoptReference(), handler = std::move(handler)] {
        WebSocket* owner;
        {
            std::lock_guard<std::mutex> inner(mutex_);
            // owner_ is read again when the task runs, because clearOwner may have run between
            // posting and running.
            owner = owner_;
        }
        if (owner) {
            // The owner is held for the duration of the handler, so listener code cannot free it
            // mid-call.
            owner->addRef();
            handler(*owner);
            owner->releaseRef();
        }
    });
}

void WebSocketImpl::eventOpen(std::string protocol) {
    post([protocol = std::move(protocol)](WebSocket& owner) { owner.handleOpen(protocol); });
}

void WebSocketImpl::eventText(std::string text) {
    post([text = std::move(text)](WebSocket& owner) { owner.handleText(text); });
}

void WebSocketImpl::eventBinary(std::string bytes) {
    post([bytes = std::move(bytes)](WebSocket& owner) { owner.handleBinary(bytes); });
}

void WebSocketImpl::eventError(std::string description) {
    post([description = std::move(description)](WebSocket& owner) { owner.handleError(description); });
}

void WebSocketImpl::eventClose(int code, std::string reason, bool wasClean) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With an owner, the task adopts the connection's reference without an addRef. Otherwise
        // that reference is released at the end of this method.
        if (owner_) {
            // The task takes over the connection's reference.
            AsyncTaskManager::runOnMainThread([this, hold = adoptReference(), code, reason = std::move(reason),
                                               wasClean] {
                WebSocket* owner;
                {
                    std::lock_guard<std::mutex> inner(mutex_);
                    owner = owner_;
                }
                if (owner) {
                    owner->addRef();
                    owner->handleClose(code, reason, wasClean);
                    owner->releaseRef();
                }
                // The owner is cleared after the close, so any event posted later is skipped.
                clearOwner();
            });
            return;
        }
    }
    release();
}

}  // namespace nimbo
