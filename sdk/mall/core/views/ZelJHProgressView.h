#pragma once
// The mall's full-screen loading overlay: a clear cover that swallows touches and a
// turning ring behind a still icon, centred on the screen. One shared overlay; the first
// request to finish hides it, whatever else is still running.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/VisualEffectView.h"

namespace mall {

class ZelJHProgressView : public ui::View {
public:
    UI_VIEW_CLASS(ZelJHProgressView, ui::View)
    using ui::View::View;

    static std::shared_ptr<ZelJHProgressView> sharedView();
    // Shows or removes the overlay on the key window, on the main queue.
    static void show();
    static void dissmiss();

    const std::shared_ptr<ui::Button>& coverView();
    const std::shared_ptr<ui::ImageView>& lightImage();
    const std::shared_ptr<ui::ImageView>& loading();
    const std::shared_ptr<ui::VisualEffectView>& visualView();

private:
    void showNow();
    void dismissNow();

    std::shared_ptr<ui::Button> coverView_;
    std::shared_ptr<ui::ImageView> lightImage_;
    std::shared_ptr<ui::ImageView> loading_;
    std::shared_ptr<ui::VisualEffectView> visualView_;
};

}  // namespace mall
