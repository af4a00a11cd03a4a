#pragma once
// The nibs and storyboard scenes of the SDK bundle. They are built in code: the code of
// each screen registers its nibs (named after the class of the view they make, cells
// included) and its scenes (by storyboard and identifier) before the first lookup, with
// the outlets, tags, actions and constraints the screen's code expects. Lookups go through
// the platform's scene registry, so tables can register SDK cell nibs by name.
#include <string>
#include <vector>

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

// New top-level views of a nib (woken from it); empty, logged, for an unknown nib.
std::vector<ui::ViewPtr> loadNib(const std::string& nibName);
// A new controller of a scene; null, logged, for an unknown scene.
ui::ViewControllerPtr instantiateViewController(const std::string& storyboard, const std::string& identifier);
ui::ViewControllerPtr instantiateInitialViewController(const std::string& storyboard);

}  // namespace channel::VTScenes
