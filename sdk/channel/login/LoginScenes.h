#pragma once
// Registers the login window's nibs and storyboard scenes (built in code) with the SDK's
// scene registry: the pages, the steps, the cell, the scenes "VTLoginVC" and "VTNoticeVC"
// of "VTUserShow". A name that is registered already keeps its registration. The
// agreement pages open in the user centre's web page (scene "VTSuWebVC" of
// "VTSuTabBarVC"), which the user centre registers. Safe to call any number of times.
namespace channel {

void registerLoginScenes();

}  // namespace channel
