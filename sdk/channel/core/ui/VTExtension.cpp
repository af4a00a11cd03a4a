#include "sdk/channel/core/ui/VTExtension.h"

#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/ui/VTColor.h"

namespace channel::VTExtension {

void setGameIconWithUrlStr(const std::shared_ptr<ui::ImageView>& imageView, const std::string& urlText,
                           const std::string& placeIcon) {
    if (!imageView) return;
    ui::ImagePtr placeholder = placeIcon.empty() ? nullptr : VTColor::sdkImageNamed(placeIcon);
    if (URLEncode::isURL(urlText)) imageView->setImageWithURL(urlText, placeholder);
    else if (!placeIcon.empty()) imageView->setImage(placeholder);
}

}  // namespace channel::VTExtension
