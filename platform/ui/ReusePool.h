#pragma once
// The reuse pool of list cells (tables and collections): factories by reuse identifier,
// and the cells that scrolled off, kept as they were until a dequeue takes them again.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/SceneRegistry.h"

namespace ui {

template <class Cell>
class ReusePool {
public:
    using Factory = std::function<std::shared_ptr<Cell>(const std::string& identifier)>;

    void registerFactory(const std::string& identifier, Factory factory) { factories_[identifier] = std::move(factory); }
    // Cells made from the first top-level cell of a nib.
    void registerNib(const std::string& nibName, const std::string& identifier) {
        registerFactory(identifier, [nibName](const std::string&) -> std::shared_ptr<Cell> {
            for (auto& v : SceneRegistry::shared().loadNib(nibName))
                if (auto cell = std::dynamic_pointer_cast<Cell>(v)) return cell;
            return nullptr;
        });
    }
    bool hasFactory(const std::string& identifier) const { return factories_.count(identifier) > 0; }

    // A pooled cell (after its prepareForReuse), else a new one from the factory (given
    // the identifier when it has none), else null.
    std::shared_ptr<Cell> dequeue(const std::string& identifier) {
        auto& list = pool_[identifier];
        if (!list.empty()) {
            auto cell = list.back();
            list.pop_back();
            cell->prepareForReuse();
            return cell;
        }
        auto it = factories_.find(identifier);
        if (it == factories_.end() || !it->second) return nullptr;
        auto cell = it->second(identifier);
        if (cell && cell->reuseIdentifier().empty()) cell->setReuseIdentifier(identifier);
        return cell;
    }

    // Takes a cell off screen into the pool (cells without an identifier are dropped).
    void enqueue(const std::shared_ptr<Cell>& cell) {
        cell->removeFromSuperview();
        if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
    }

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<Cell>>> pool_;
};

// "{0, 1} {0, 3}": index paths for dumps.
inline std::string describeIndexPaths(const std::set<IndexPath>& paths) {
    std::string s;
    for (const auto& ip : paths) s += (s.empty() ? "" : " ") + ip.description();
    return s;
}

}  // namespace ui
