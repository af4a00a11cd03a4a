/*
 * Keeps observer entries in one vector guarded by a mutex, and delivers each post to the entries
 * whose name and sender match. Each entry shares a live flag with every copy of it, and removal
 * clears that flag. A post already under way, or a block already queued, therefore skips an
 * observer removed in the meantime. post copies the matching entries under the lock and calls the
 * blocks after releasing it, so a block may add, remove or post.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
    // The center is never destroyed, so it stays usable while other statics are torn down.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

ObserverToken NotificationCenter::addObserver(const std::string& name, const void* object, Block block,
                                              dispatch::QueuePtr queue) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tokens start at 1 and only grow, so no token is handed out twice.
    ObserverToken token = nextToken_++;
    entries_.push_back({token, nullptr, name, object, std::make_shared<Block>(std::move(block)), std::move(queue),
                        std::make_shared<std::atomic<bool>>(true)});
    return token;
}

ObserverToken NotificationCenter::addObserver(const void* observer, const std::string& name, const void* object,
                                              Block block) {
    std::lock_guard<std::mutex> lock(mutex_);
    ObserverToken token = nextToken_++;
    entries_.push_back(
        {token, observer, name, object, std::make_shared<Block>(std::move(block)), nullptr, std::make_shared<std::atomic<bool>>(true)});
    return token;
}

namespace {
template <class E, class Pred>
void eraseEntries(std::vector<E>& entries, Pred pred) {
    // The flags are cleared before erasing because copies taken by a post in progress keep their
    // own entry and check only the flag.
    for (auto& e : entries)
        if (pred(e)) *e.live = false;
    entries.erase(std::remove_if(entries.begin(), entries.end(), pred), entries.end());
}
}  // namespace

void NotificationCenter::removeObserver(ObserverToken token) {
    std::lock_guard<std::mutex> lock(mutex_);
    eraseEntries(entries_, [&](const Entry& e) { return e.token == token; });
}

void NotificationCenter::removeObserver(const void* observer) {
    // Block observers are stored with a null observer, so without this check a null would remove
    // them all.
    if (!observer) return;
    std::lock_guard<std::mutex> lock(mutex_);
    eraseEntries(entries_, [&](const Entry& e) { return e.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name, const void* object) {
    if (!observer) return;
    std::lock_guard<std::mutex> lock(mutex_);
    eraseEntries(entries_, [&](const Entry& e) {
        // An empty name or a null object widens the match to any name or any sender.
        return e.observer == observer && (name.empty() || e.name == name) && (!object || e.object == object);
    });
}

void NotificationCenter::post(const std::string& name, const void* object, const Value& userInfo) {
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<Entry> targets;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& e : entries_) {
            // An entry with an empty name takes every name, and one with a null object takes every
            // sender.
            if (!e.name.empty() && e.name != notification.name) continue;
            if (e.object && e.object != notification.object) continue;
            targets.push_back(e);
        }
    }
    for (auto& e : targets) {
        // An observer removed by an earlier one during this post is skipped.
        if (!*e.live) continue;
        if (e.queue) {
            // The flag is checked again when the queue runs the block, so a removal between the
            // post and the delivery drops it.
            e.queue->async([block = e.block, live = e.live, n = notification] {
                if (*live) (*block)(n);
            });
        } else {
            (*e.block)(notification);
        }
    }
}

void NotificationCenter::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& e : entries_) *e.live = false;
    entries_.clear();
}

}  // namespace foundation
