/*
 * Builds the controller with ui::make and sets its view only when one is given.
 */
#include "app/ViewController.h"

namespace app {

std::shared_ptr<ViewController> ViewController::initWithEAGLView(const std::shared_ptr<ui::View>& view) {
    auto controller = ui::make<ViewController>();
    if (view) controller->setView(view);
    return controller;
}

}  // namespace app
