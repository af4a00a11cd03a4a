#pragma once
// The pay centre's storyboard "VTPayVC" (scenes "VTPayVC" and "VTCouponsVC") and the nibs
// of its views ("VTPayCell", "VTCouponsCell", "VTPayNoticeView"), registered with the SDK
// bundle's scenes. Safe to call again: a call registers whatever is missing.
namespace channel::PayScenes {

void registerPayScenes();

}  // namespace channel::PayScenes
