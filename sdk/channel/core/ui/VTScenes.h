#pragma once
// The nibs and storyboard scenes of the SDK bundle. They are built in code: the code of
// each screen registers its nibs (named after the class of the view they make, cells
// included) and its scenes (by storyboard and identifier) before the first lookup, with
// the outlets, tags, actions and constraints the screen's code expects. Lookups go through
// the platform's scene registry, so tables can register SDK cell nibs by name.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Make.h"
#include "platform/ui/SceneRegistry.h"

namespace channel::VTScenes {

// The SDK's storyboards.
inline constexpr const char* kUserShow = "VTUserShow";      // the login window and its notice
inline constexpr const char* kPayVC = "VTPayVC";            // the pay centre
inline constexpr const char* kSuTabBarVC = "VTSuTabBarVC";  // the user centre

void registerNib(const std::string& nibName, ui::SceneRegistry::NibFactory factory);
void registerScene(const std::string& storyboard, const std::string& identifier,
                   ui::SceneRegistry::ControllerFactory factory);
void registerInitialScene(const std::string& storyboard, ui::SceneRegistry::ControllerFactory factory);

// A screen's code registers its nibs and scenes each time it starts; these keep a
// registration made before (by the screen's first start, another screen or a test).
// A nib of the one view `make` makes, unless a nib of that name is registered.
void registerNibOnce(const std::string& nibName, std::function<ui::ViewPtr()> make);
// A scene that makes a new Controller, unless the storyboard has a scene of that identifier.
template <class Controller>
void registerSceneOnce(const std::string& storyboard, const std::string& identifier) {
    if (ui::SceneRegistry::shared().hasScene(storyboard, identifier)) return;
    registerScene(storyboard, identifier, [] { return ui::make<Controller>(); });
}

// New top-level views of a nib (woken from it); empty, logged, for an unknown nib.
std::vector<ui::ViewPtr> loadNib(const std::string& nibName);
// A new controller of a scene; null, logged, for an unknown scene.
ui::ViewControllerPtr instantiateViewController(const std::string& storyboard, const std::string& identifier);
ui::ViewControllerPtr instantiateInitialViewController(const std::string& storyboard);

}  // namespace channel::VTScenes
