#pragma once
// Named notifications with a user-info value. Observers are chosen by name (empty:
// every name) and by sender object (null: any sender). A notification is delivered
// on the posting thread, or on the observer's queue when it gave one.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Value.h"

namespace foundation {

struct Notification {
    std::string name;
    const void* object = nullptr;
    Value userInfo;
};

using ObserverToken = std::uint64_t;

class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // A block observer; remove it with its token.
    ObserverToken addObserver(const std::string& name, const void* object, Block block,
                              dispatch::QueuePtr queue = nullptr);
    // An observer object: every registration of `observer` goes with removeObserver(observer).
    ObserverToken addObserver(const void* observer, const std::string& name, const void* object, Block block);
    template <class T>
    ObserverToken addObserver(T* observer, void (T::*method)(const Notification&), const std::string& name,
                              const void* object = nullptr) {
        return addObserver(static_cast<const void*>(observer), name, object,
                           [observer, method](const Notification& n) { (observer->*method)(n); });
    }

    void removeObserver(ObserverToken token);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name, const void* object = nullptr);

    void post(const std::string& name, const void* object = nullptr, const Value& userInfo = Value());
    void post(const Notification& notification);

    // Tests: drops every observer.
    void reset();

private:
    struct Entry {
        ObserverToken token;
        const void* observer;
        std::string name;
        const void* object;
        std::shared_ptr<Block> block;
        dispatch::QueuePtr queue;
        std::shared_ptr<std::atomic<bool>> live;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    ObserverToken nextToken_ = 1;
};

}  // namespace foundation
