/*
 * Navigation controller for the pay centre. viewDidLoad applies the bar styling. overrideGesture
 * replaces the edge-swipe pop with a pan recognizer that gestureRecognizerShouldBegin gates and
 * handleBackPan acts on.
 */
#include "sdk/channel/core/controllers/VTBaseNav.h"

namespace channel {

void VTBaseNav::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    initView();
}

void VTBaseNav::initView() {
    ui::BarButtonItem::appearance().normalTitleColor = ui::Color::black();
    navigationBar()->setTintColor(ui::Color::whiteColor());
}

bool VTBaseNav::gestureRecognizerShouldBegin(ui::GestureRecognizer&) {
    // The first screen cannot be popped, and a pan that started mid-transition would pop over an
    // animation that is still running.
    if (viewControllers().size() <= 1) return false;
    return !isTransitioning();
}

void VTBaseNav::overrideGesture() {
    // The flag is shared by every VTBaseNav, so only the first instance to call this gets the pan;
    // later calls from any instance return at once.
    static bool overridden = false;
    if (overridden) return;
    overridden = true;
    interactivePopGestureRecognizer()->setEnabled(false);
    auto weak = weakSelf<VTBaseNav>();
    // Weak captures keep the recognizer, which the view retains, from holding the controller
    // alive.
    backPan_ = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->handleBackPan();
    });
    backPan_->setMaximumNumberOfTouches(1);
    backPan_->shouldBegin = [weak](ui::GestureRecognizer& recognizer) {
        auto self = weak.lock();
        return self && self->gestureRecognizerShouldBegin(recognizer);
    };
    view()->addGestureRecognizer(backPan_);
}

void VTBaseNav::handleBackPan() {
    if (backPan_->state() != ui::GestureState::Ended) return;
    // Only a finished pan counts: with a view 375 wide, it must have moved more than 125 to the
    // right.
    if (backPan_->translationInView(view().get()).x > view()->bounds().size.width / 3) popViewControllerAnimated(true);
}

}  // namespace channel
