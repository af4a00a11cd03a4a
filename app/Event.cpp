/*
 * Holds one process-wide map from event name to a list of token-tagged listeners. Each addition
 * takes the next token from a counter that starts at 1, so tokens are unique within a process.
 */
#include "app/Event.h"

namespace app {

Event& Event::shareInstance() {
    static Event bus;
    return bus;
}

// nextToken_ is not reset, so tokens handed out before a reset never collide with later ones.
void Event::resetShareInstance() { shareInstance().callbackDict_.clear(); }

Event::ListenerToken Event::addEventListener(const std::string& name, Listener callback) {
    ListenerToken token = nextToken_++;
    // operator[] creates the list on the first addition for a name.
    callbackDict_[name].push_back({token, std::move(callback)});
    return token;
}

void Event::callEventListener(const std::string& name, const foundation::Value& data) {
    auto it = callbackDict_.find(name);
    if (it == callbackDict_.end()) return;
    // A listener may add or remove listeners (or restart the app); run the list as it was.
    std::vector<Entry> listeners = it->second;
    for (const Entry& entry : listeners)
        if (entry.callback) entry.callback(data);
}

void Event::removeEventListener(const std::string& name, ListenerToken token) {
    auto it = callbackDict_.find(name);
    if (it == callbackDict_.end()) return;
    auto& list = it->second;
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        if (entry->token == token) {
            // Only the first match is erased; because tokens are unique, that is the only one.
            list.erase(entry);
            return;
        }
    }
}

// A name whose listeners were all removed stays in the map with an empty list and reports 0.
std::size_t Event::listenerCount(const std::string& name) const {
    auto it = callbackDict_.find(name);
    return it == callbackDict_.end() ? 0 : it->second.size();
}

}  // namespace app
