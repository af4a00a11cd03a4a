#pragma once
// How the publisher SDK's popups stand over the game: on the key window, a cover (a
// button over the window's bounds, black at alpha 0.3, holding a dark blur view at alpha
// 0.5, with no action, so taps beside the popup do nothing), then the popup centred on it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace publisher {

// The cover for a window of these bounds.
std::shared_ptr<ui::Button> makeZelJHCover(const ui::Rect& bounds);

// Adds a cover and then the popup, with the popup's size, centred, to the key window, and
// returns the cover; null (nothing added) when there is no key window.
std::shared_ptr<ui::Button> presentZelJHPopup(const std::shared_ptr<ui::View>& popup, ui::Size size);

// A button with the named background image whose touch-up-inside runs the block.
std::shared_ptr<ui::Button> makeZelJHImageButton(const std::string& imageName, std::function<void()> action);

// Removes the views (cover, popup, ...) on the next turn of the main queue.
void dismissZelJHPopup(std::vector<std::shared_ptr<ui::View>> views);

}  // namespace publisher
