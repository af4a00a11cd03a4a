#pragma once
// Puts the community pages in the user centre: the welfare tab's container ("VTSuWelfareVC"),
// the strategy tab's container ("VTSuStrategyVC") and their pages join the user centre's
// storyboard, so the tab bar shows them. Safe to call
// any number of times; a name that is registered already keeps its registration.
namespace channel {

void registerCommunity();

}  // namespace channel
