#pragma once
// The user centre's welfare tab (scene "VTSuWelfareVC"): four segments ("福利", "活动",
// "礼包", "开服") over the welfare page, the activities, the gift packs and the server
// openings.
#include "sdk/channel/community/SuSegmentedVC.h"

namespace channel {

class VTSuWelfareVC : public SuSegmentedVC {
public:
    UI_CONTROLLER_CLASS(VTSuWelfareVC, SuSegmentedVC)

    static constexpr int kPages = 4;

protected:
    const char* navigationTitle() const override { return "福利"; }
    std::span<const Segment> segments() const override;
    double barWidth(double viewWidth) const override { return viewWidth - 64; }
};

// The user centre's strategy tab (scene "VTSuStrategyVC"): two segments ("攻略", "评论")
// over the strategy articles and the game's comments.
class VTSuStrategyVC : public SuSegmentedVC {
public:
    UI_CONTROLLER_CLASS(VTSuStrategyVC, SuSegmentedVC)

    static constexpr int kPages = 2;

protected:
    const char* navigationTitle() const override { return "攻略"; }
    std::span<const Segment> segments() const override;
    double barWidth(double) const override { return 240; }
};

}  // namespace channel
