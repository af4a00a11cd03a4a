#pragma once
// The update prompt: a panel over the game telling the player to update, whose button
// opens the update URL outside the app. It has no close action.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace channel {

class VTUpdateView : public ui::View {
public:
    UI_VIEW_CLASS(VTUpdateView, ui::View)
    using ui::View::View;

    static constexpr double kWidth = 280;
    static constexpr double kHeight = 170;

    // Registers the nib "VTUpdateView" (once).
    static void registerNib();

    // Opens the shared start-up's update URL in the browser; only http(s) addresses open.
    void goToUrl();

    std::shared_ptr<ui::Button> updateBtn() const { return updateBtn_.lock(); }

private:
    static std::shared_ptr<VTUpdateView> fromNib();
    std::weak_ptr<ui::Button> updateBtn_;
};

}  // namespace channel
