#include "sdk/channel/login/LoginScenes.h"

#include "platform/ui/SceneRegistry.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/login/LoginPages.h"
#include "sdk/channel/login/LoginSteps.h"
#include "sdk/channel/login/VTLoginVC.h"

namespace channel {
namespace {

void nib(const char* name, ui::ViewPtr (*make)()) {
    if (ui::SceneRegistry::shared().hasNib(name)) return;
    VTScenes::registerNib(name, [make] { return std::vector<ui::ViewPtr>{make()}; });
}

template <class Controller>
void scene(const char* storyboard, const char* identifier) {
    if (ui::SceneRegistry::shared().hasScene(storyboard, identifier)) return;
    VTScenes::registerScene(storyboard, identifier, [] { return ui::make<Controller>(); });
}

}  // namespace

void registerLoginScenes() {
    nib("VTPhoneLoginView", &VTPhoneLoginView::makeNib);
    nib("VTPwdLoginView", &VTPwdLoginView::makeNib);
    nib("VTRandomLoginView", &VTRandomLoginView::makeNib);
    nib("VTQuickLoginView", &VTQuickLoginView::makeNib);
    nib("VTSuForgetView", &VTSuForgetView::makeNib);
    nib("VTLoginRzView", &VTLoginRzView::makeNib);
    nib("VTSubView", &VTSubView::makeNib);
    nib("VTSubViewCell", &VTSubViewCell::makeNib);
    nib("VTLoginWebView", &VTLoginWebView::makeNib);
    scene<VTLoginVC>(VTScenes::kUserShow, "VTLoginVC");
    scene<VTNoticeVC>(VTScenes::kUserShow, "VTNoticeVC");
}

}  // namespace channel
