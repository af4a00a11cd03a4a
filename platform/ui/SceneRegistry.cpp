/*
 * Holds three maps of factories, keyed by the (storyboard, identifier) pair, by storyboard name
 * for the initial scene, and by nib name. Registering under a key already present replaces the
 * earlier factory. Each lookup runs the stored factory again. A missing key or an empty factory
 * logs an error and yields null or an empty vector. loadNib also wakes every view tree the factory
 * returns.
 */
#include "platform/ui/SceneRegistry.h"

#include "platform/foundation/Log.h"

namespace ui {

SceneRegistry& SceneRegistry::shared() {
    // A function-local static, built on the first call and shared by every caller after it.
    static SceneRegistry registry;
    return registry;
}

void SceneRegistry::registerScene(const std::string& storyboard, const std::string& identifier,
                                  ControllerFactory factory) {
    scenes_[{storyboard, identifier}] = std::move(factory);
}

void SceneRegistry::registerInitialScene(const std::string& storyboard, ControllerFactory factory) {
    initial_[storyboard] = std::move(factory);
}

void SceneRegistry::registerNib(const std::string& nibName, NibFactory factory) { nibs_[nibName] = std::move(factory); }

ViewControllerPtr SceneRegistry::instantiateViewController(const std::string& storyboard,
                                                           const std::string& identifier) const {
    auto it = scenes_.find({storyboard, identifier});
    // An empty std::function counts as missing here, although hasScene still reports true for its
    // key.
    if (it == scenes_.end() || !it->second) {
        foundation::logf(foundation::LogLevel::Error, "SceneRegistry",
                         "Storyboard (%s) doesn't contain a view controller with identifier '%s'", storyboard.c_str(),
                         identifier.c_str());
        return nullptr;
    }
    return it->second();
}

ViewControllerPtr SceneRegistry::instantiateInitialViewController(const std::string& storyboard) const {
    auto it = initial_.find(storyboard);
    if (it == initial_.end() || !it->second) {
        foundation::logf(foundation::LogLevel::Error, "SceneRegistry", "Could not find a storyboard named '%s'",
                         storyboard.c_str());
        return nullptr;
    }
    return it->second();
}

std::vector<ViewPtr> SceneRegistry::loadNib(const std::string& nibName) const {
    auto it = nibs_.find(nibName);
    if (it == nibs_.end() || !it->second) {
        foundation::logf(foundation::LogLevel::Error, "SceneRegistry", "Could not load NIB with name '%s'",
                         nibName.c_str());
        return {};
    }
    auto views = it->second();
    // Every view of the nib wakes, children before their parents.
    std::function<void(View&)> wake = [&](View& v) {
        for (auto& sub : v.subviews()) wake(*sub);
        v.awakeFromNib();
    };
    for (auto& v : views)
        if (v) wake(*v);
    return views;
}

void SceneRegistry::clear() {
    scenes_.clear();
    initial_.clear();
    nibs_.clear();
}

}  // namespace ui
