/*
 * Lists the pages of two segmented tabs: the welfare tab's four and the strategy tab's two, each a
 * title paired with the scene it opens. Each array is sized by its class's kPages, and segments()
 * returns a span over it.
 */
#include "sdk/channel/community/VTSuWelfareVC.h"

namespace channel {
namespace {

constexpr SuSegmentedVC::Segment kWelfareSegments[VTSuWelfareVC::kPages] = {
    {"福利", "VTWelfareVC"}, {"活动", "VTActivityVC"}, {"礼包", "VTGiftVC"}, {"开服", "VTServerVC"}};
constexpr SuSegmentedVC::Segment kStrategySegments[VTSuStrategyVC::kPages] = {{"攻略", "VTStrategyVC"},
                                                                              {"评论", "VTPingVC"}};

}  // namespace

std::span<const SuSegmentedVC::Segment> VTSuWelfareVC::segments() const { return kWelfareSegments; }

std::span<const SuSegmentedVC::Segment> VTSuStrategyVC::segments() const { return kStrategySegments; }

}  // namespace channel
