/*
 * Binds each login view's name to the makeNib that builds it in code, and binds the login and
 * notice controllers to scenes of kUserShow, so the registry can build any of them by name.
 */
#include "sdk/channel/login/LoginScenes.h"

#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/login/LoginPages.h"
#include "sdk/channel/login/LoginSteps.h"
#include "sdk/channel/login/VTLoginVC.h"

namespace channel {
void registerLoginScenes() {
    VTScenes::registerNibOnce("VTPhoneLoginView", &VTPhoneLoginView::makeNib);
    VTScenes::registerNibOnce("VTPwdLoginView", &VTPwdLoginView::makeNib);
    VTScenes::registerNibOnce("VTRandomLoginView", &VTRandomLoginView::makeNib);
    VTScenes::registerNibOnce("VTQuickLoginView", &VTQuickLoginView::makeNib);
    VTScenes::registerNibOnce("VTSuForgetView", &VTSuForgetView::makeNib);
    VTScenes::registerNibOnce("VTLoginRzView", &VTLoginRzView::makeNib);
    VTScenes::registerNibOnce("VTSubView", &VTSubView::makeNib);
    // The cell's registry name is also VTSubView::kCellId, which the chooser's table registers and
    // dequeues by, so renaming only one side breaks the chooser's rows.
    VTScenes::registerNibOnce("VTSubViewCell", &VTSubViewCell::makeNib);
    VTScenes::registerNibOnce("VTLoginWebView", &VTLoginWebView::makeNib);
    VTScenes::registerSceneOnce<VTLoginVC>(VTScenes::kUserShow, "VTLoginVC");
    VTScenes::registerSceneOnce<VTNoticeVC>(VTScenes::kUserShow, "VTNoticeVC");
}

}  // namespace channel
