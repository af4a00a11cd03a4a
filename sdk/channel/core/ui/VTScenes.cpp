/*
 * Forwards every registration and lookup to the platform's shared scene registry, so the nibs and
 * scenes registered here are the ones that table and storyboard lookups find. registerNibOnce
 * adapts a one-view maker to the registry's nib factory.
 */
#include "sdk/channel/core/ui/VTScenes.h"

namespace channel::VTScenes {

void registerNib(const std::string& nibName, ui::SceneRegistry::NibFactory factory) {
    ui::SceneRegistry::shared().registerNib(nibName, std::move(factory));
}

void registerScene(const std::string& storyboard, const std::string& identifier,
                   ui::SceneRegistry::ControllerFactory factory) {
    ui::SceneRegistry::shared().registerScene(storyboard, identifier, std::move(factory));
}

void registerInitialScene(const std::string& storyboard, ui::SceneRegistry::ControllerFactory factory) {
    ui::SceneRegistry::shared().registerInitialScene(storyboard, std::move(factory));
}

void registerNibOnce(const std::string& nibName, std::function<ui::ViewPtr()> make) {
    // An earlier registration under this name wins, and make is then dropped unused.
    if (ui::SceneRegistry::shared().hasNib(nibName)) return;
    // make runs on every load, so each load gets a new view in a one-element vector.
    registerNib(nibName, [make = std::move(make)] { return std::vector<ui::ViewPtr>{make()}; });
}

std::vector<ui::ViewPtr> loadNib(const std::string& nibName) { return ui::SceneRegistry::shared().loadNib(nibName); }

ui::ViewControllerPtr instantiateViewController(const std::string& storyboard, const std::string& identifier) {
    return ui::SceneRegistry::shared().instantiateViewController(storyboard, identifier);
}

ui::ViewControllerPtr instantiateInitialViewController(const std::string& storyboard) {
    return ui::SceneRegistry::shared().instantiateInitialViewController(storyboard);
}

}  // namespace channel::VTScenes
