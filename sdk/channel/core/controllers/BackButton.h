#pragma once
// The SDK's back button: a plain button with the back arrow of the SDK bundle.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"

namespace channel {

// A custom button of the frame showing the SDK image, running the action on touch up inside.
std::shared_ptr<ui::Button> makeBackButton(const ui::Rect& frame, const std::string& imageName,
                                           std::function<void()> action);

}  // namespace channel
