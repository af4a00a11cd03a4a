#pragma once
// The navigation stack of the pay centre: black bar item titles and a white bar tint; the
// top screen decides the orientation. overrideGesture turns the edge swipe into a swipe
// from anywhere.
#include <memory>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"

namespace channel {

class VTBaseNav : public ui::NavigationController {
public:
    UI_CONTROLLER_CLASS(VTBaseNav, ui::NavigationController)
    using ui::NavigationController::NavigationController;

    void viewDidLoad() override;

    // Whether a back swipe may start: not on the first screen, nor while a push or pop runs.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer);
    // Once per process: the edge swipe goes off and a one-finger pan anywhere on the view
    // pops (when it ends a third of the width to the right).
    void overrideGesture();
    // The pan of overrideGesture, when made.
    const std::shared_ptr<ui::PanGestureRecognizer>& backPan() const { return backPan_; }

private:
    void initView();
    void handleBackPan();

    std::shared_ptr<ui::PanGestureRecognizer> backPan_;
};

}  // namespace channel
