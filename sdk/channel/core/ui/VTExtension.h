#pragma once
// Game icons and avatars from URLs on the channel SDK's image views.
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"

namespace channel::VTExtension {

// A URL text loads through the image download and cache layer with the SDK image named
// `placeIcon` as placeholder (none when the name is empty); only http(s) images load, up to
// the layer's size cap, else the placeholder stays. Any other text shows the named SDK image
// at once, or keeps the picture shown when the name is empty too; either way a load the view
// was still waiting for (a reused row's previous icon) no longer lands on it.
void setGameIconWithUrlStr(const std::shared_ptr<ui::ImageView>& imageView, const std::string& urlText,
                           const std::string& placeIcon);

}  // namespace channel::VTExtension
