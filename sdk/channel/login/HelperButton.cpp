/*
 * Keeps the installed factory in a function-local static. shared calls the factory on every use,
 * and show and hide do nothing while no factory is installed.
 */
#include "sdk/channel/login/HelperButton.h"

namespace channel {
namespace {

HelperButton::Factory& factory() {
    static HelperButton::Factory f;
    return f;
}

}  // namespace

std::shared_ptr<HelperButton> HelperButton::shared() { return factory() ? factory()() : nullptr; }

void HelperButton::show() {
    if (auto button = shared()) button->setShown(true);
}

void HelperButton::hide() {
    if (auto button = shared()) button->setShown(false);
}

void HelperButton::install(Factory f) { factory() = std::move(f); }

bool HelperButton::isInstalled() { return static_cast<bool>(factory()); }

}  // namespace channel
