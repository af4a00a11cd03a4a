#pragma once
// ViewController: the root view controller that carries the engine's root view. Full
// screen without a status bar; turns to portrait and both landscapes, not upside down.
#include <memory>

#include "platform/ui/ViewController.h"

namespace app {

class ViewController : public ui::ViewController {
public:
    std::string className() const override { return "AppViewController"; }
    bool isKindOf(const std::string& name) const override {
        return name == "AppViewController" || ui::ViewController::isKindOf(name);
    }

    // A controller whose view is the given one.
    static std::shared_ptr<ViewController> initWithEAGLView(const std::shared_ptr<ui::View>& view);

    bool prefersStatusBarHidden() const override { return true; }
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskAllButUpsideDown; }
};

}  // namespace app
