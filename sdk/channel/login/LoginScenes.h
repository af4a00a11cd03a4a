#pragma once
// Registers the login window's nibs and storyboard scenes (built in code) with the SDK's
// scene registry: the pages, the steps, the cell, the scenes "VTLoginVC" and "VTNoticeVC"
// of "VTUserShow", and the user centre's web page stand-in. A name that is registered
// already keeps its registration, so a screen registered elsewhere (the user centre's)
// wins. Safe to call any number of times.
namespace channel {

void registerLoginScenes();

}  // namespace channel
