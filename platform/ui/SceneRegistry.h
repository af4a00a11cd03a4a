#pragma once
// Scenes built in code, found by the names the app's code uses for them: controllers by
// storyboard name and storyboard identifier (plus each storyboard's initial scene), and
// nibs by name (their top-level views, in order). Factories are registered at start by
// the code that owns the scenes; a lookup of an unknown name logs and gives null.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class SceneRegistry {
public:
    using ControllerFactory = std::function<ViewControllerPtr()>;
    using NibFactory = std::function<std::vector<ViewPtr>()>;

    static SceneRegistry& shared();

    void registerScene(const std::string& storyboard, const std::string& identifier, ControllerFactory factory);
    // The scene a storyboard starts with.
    void registerInitialScene(const std::string& storyboard, ControllerFactory factory);
    void registerNib(const std::string& nibName, NibFactory factory);

    // A new controller of the scene, or null (logged) when the storyboard has no such scene.
    ViewControllerPtr instantiateViewController(const std::string& storyboard, const std::string& identifier) const;
    ViewControllerPtr instantiateInitialViewController(const std::string& storyboard) const;
    // New top-level views of the nib; empty (logged) when there is no such nib.
    std::vector<ViewPtr> loadNib(const std::string& nibName) const;
    bool hasNib(const std::string& nibName) const { return nibs_.count(nibName) > 0; }
    bool hasScene(const std::string& storyboard, const std::string& identifier) const {
        return scenes_.count({storyboard, identifier}) > 0;
    }

    // Tests: forgets every registration.
    void clear();

private:
    std::map<std::pair<std::string, std::string>, ControllerFactory> scenes_;
    std::map<std::string, ControllerFactory> initial_;
    std::map<std::string, NibFactory> nibs_;
};

}  // namespace ui
