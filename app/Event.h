#pragma once
// Event: the app's own event bus. Listeners are kept per event name in the order they
// were added; the same callback may be added more than once and then runs once per
// addition. A listener is removed by the token its addition handed back. Listeners run
// synchronously on the caller's thread (the main thread in the app).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace app {

class Event {
public:
    using Listener = std::function<void(const foundation::Value& data)>;
    using ListenerToken = std::uint64_t;

    static Event& shareInstance();
    // Tests: forgets every listener.
    static void resetShareInstance();

    ListenerToken addEventListener(const std::string& name, Listener callback);
    // Calls the name's listeners in order with the data; nothing without listeners.
    void callEventListener(const std::string& name, const foundation::Value& data);
    void removeEventListener(const std::string& name, ListenerToken token);
    std::size_t listenerCount(const std::string& name) const;

private:
    struct Entry {
        ListenerToken token;
        Listener callback;
    };
    std::map<std::string, std::vector<Entry>> callbackDict_;
    ListenerToken nextToken_ = 1;
};

}  // namespace app
