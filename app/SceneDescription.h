#pragma once
// Scenes described in the app's resources: a JSON file names a storyboard and its scenes,
// each a tree of views (plain views, labels and image views with tag, hidden flag,
// colours, text, font size, alignment and line count). Frames are fractions of the parent
// view ([x, y, width, height] between 0 and 1), so a scene fits any screen and turns with
// it. Registered in the scene registry under the storyboard's name and each scene's
// identifier.
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace app {

class SceneDescription {
public:
    // Registers the scenes of the description file "<name>.json" in the bundle; false
    // (logged) when it is missing or unreadable.
    static bool registerStoryboard(const std::string& name, const foundation::Bundle& bundle);
    // The view tree of one view description.
    static ui::ViewPtr buildView(const foundation::Value& description, const foundation::Bundle& bundle);
};

}  // namespace app
