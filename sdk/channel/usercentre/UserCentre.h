#pragma once
// Puts the user centre in place for the rest of the channel SDK: the floating button
// becomes the one the login window, the pay centre and the facade show, hide and arm, and
// the user centre's scenes join the SDK's scene registry. Safe to call any number of times.
namespace channel {

void registerUserCentre();
// The scenes of the storyboard "VTSuTabBarVC" built here ("VTSuWebVC", "VTSuUserVC",
// "VTSuSubNameVC", "VTSuBillVC", "VTSuCouponVC", "VTUserMsgVC", "VTSuOrderVC") and the nibs of the user centre's cells and forms; a name that is
// registered already keeps its registration.
void registerUserCentreScenes();

}  // namespace channel
