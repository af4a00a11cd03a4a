/*
 * Runs the channel SDK's start-up through one shared object held in a function-local slot.
 * sharedInstance fills the slot on first call, and reset empties it.
 * initDidFinishLaunchingWithOptions installs the process's URL cache and asks for the SDK
 * information. The answer reaches sdkInfoArrived through a weak pointer, which stores its "url"
 * and shows the update prompt when that passes the URL test. The prompt comes from the
 * "VTUpdateView" nib and is added to a window made on first show and kept in promptWindow_.
 */
#include "sdk/channel/facade/RIVidInitUtil.h"

#include "platform/foundation/Log.h"
#include "platform/net/URLCache.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/facade/VTUpdateView.h"
#include "sdk/channel/pay/VTPayAPI.h"

namespace channel {
namespace {

using foundation::Value;

// The slot sits outside sharedInstance so that reset and the launch callback reach the same
// pointer without creating an instance.
std::shared_ptr<RIVidInitUtil>& slot() {
    static std::shared_ptr<RIVidInitUtil> instance;
    return instance;
}

// The update prompt's window: the prompt's size, centred on the screen. A full-screen window
// follows the screen by itself; this one centres itself again whenever the screen turns or
// changes size, or it would stay where the first screen put it, its button off a turned one.
class UpdatePromptWindow : public ui::Window {
public:
    UI_VIEW_CLASS(UpdatePromptWindow, ui::Window)
    using ui::Window::Window;

    void layoutSubviews() override {
        ui::Window::layoutSubviews();
        centreOnScreen();
    }
    void centreOnScreen() {
        // Example: on a 375 x 667 screen a 280 x 170 window gets origin (47.5, 248.5), keeping its
        // own size.
        const ui::Rect screen = ui::Screen::main().bounds();
        const ui::Size size = frame().size;
        setFrame({{(screen.size.width - size.width) / 2, (screen.size.height - size.height) / 2}, size});
    }
};

}  // namespace

std::shared_ptr<RIVidInitUtil> RIVidInitUtil::sharedInstance() {
    // Creates an instance only when the slot is empty, that is on first use or after reset.
    if (!slot()) slot() = std::make_shared<RIVidInitUtil>();
    return slot();
}

void RIVidInitUtil::reset() { slot().reset(); }

bool RIVidInitUtil::hasUpdate() const { return updateUrl_.isString() && URLEncode::isURL(updateUrl_.asString()); }

void RIVidInitUtil::initDidFinishLaunchingWithOptions() {
    net::URLCache::setShared(std::make_shared<net::URLCache>(kMemoryCapacity, kDiskCapacity, kDiskPath));
    // The weak pointer is taken from the shared slot rather than from this object. After reset the
    // answer finds nothing to lock and is dropped.
    std::weak_ptr<RIVidInitUtil> weak = slot();
    VTPayAPI::doGetSdkInfo(
        [weak](const Value& data) {
            if (auto self = weak.lock()) self->sdkInfoArrived(data);
        },
        [](const Value& message) {
            // A failed request is only logged: no prompt shows and the stored update URL keeps its
            // earlier value.
            foundation::log(foundation::LogLevel::Info, "channel", "errorStr = " + message.description());
        });
}

void RIVidInitUtil::sdkInfoArrived(const Value& data) {
    // Each answer overwrites the stored URL, so a later answer without a usable "url" makes
    // hasUpdate false again.
    updateUrl_ = data["url"];
    if (hasUpdate()) showAlterView();
}

void RIVidInitUtil::showAlterView() {
    VTUpdateView::registerNib();
    auto prompt = Extension::ViewFromXib<VTUpdateView>("VTUpdateView");
    // Nothing is shown when the nib yields no prompt.
    if (!prompt) return;
    const ui::Size size = prompt->frame().size;
    // The window is made once, at the first prompt's size. A later call adds another prompt at the
    // same origin in the same window.
    if (!promptWindow_) {
        auto window = ui::make<UpdatePromptWindow>(ui::Rect{{0, 0}, size});
        window->centreOnScreen();
        promptWindow_ = window;
        promptWindow_->setWindowLevel(ui::WindowLevelAlert - 1);
        promptWindow_->setOpaque(false);
        promptWindow_->setBackgroundColor(ui::Color::clear());
    }
    // The window has the prompt's size, so at (0, 0) the prompt fills it exactly.
    prompt->setFrame({{0, 0}, size});
    promptWindow_->addSubview(prompt);
    promptWindow_->setHidden(false);
}

}  // namespace channel
