#include "sdk/channel/core/ui/VTExtension.h"

#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/ui/VTColor.h"

namespace channel::VTExtension {

void setGameIconWithUrlStr(const std::shared_ptr<ui::ImageView>& imageView, const std::string& urlText,
                           const std::string& placeIcon) {
    if (!imageView) return;
    ui::ImagePtr placeholder = placeIcon.empty() ? nullptr : VTColor::sdkImageNamed(placeIcon);
    if (URLEncode::isURL(urlText)) {
        imageView->setImageWithURL(urlText, placeholder);
        return;
    }
    // No address: the view's URL slot is emptied, so the picture of the address it was given
    // before (still loading for the row a table cell showed last) does not land over this one.
    imageView->setImageWithURL("", placeIcon.empty() ? imageView->image() : placeholder);
}

}  // namespace channel::VTExtension
