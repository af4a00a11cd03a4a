/*
 * Maps a menu id to the cell class its content row uses in the landscape or portrait skin, and
 * keeps a registry from class name to the maker that builds that class. cellClassName and
 * cellClassNames read the fixed id table. registerCell fills the registry and makerFor reads it,
 * falling back to the skin's base cell under the requested name when nothing usable is registered.
 * The table and the registry are separate, so reset empties only the registry.
 */
#include "sdk/mall/gifts/ZelFeatureCellClasses.h"

#include <map>

#include "platform/foundation/Value.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"

namespace mall {
namespace {

// One skin-specific pair of class names; both point at string literals, which live for the whole
// program.
struct FeatureClasses {
    const char* landscape;
    const char* portrait;
};

// Menu id to its feature classes.
const std::map<long, FeatureClasses>& featureClasses() {
    static const std::map<long, FeatureClasses> table = {
        {2, {"ZelLimiltTimeGiftCell", "ZelPorLimiltTimeGiftCell"}},
        {3, {"ZelJHPrivilegeCell", "ZelPorPrivilegeCell"}},
        {4, {"ZelJHPrivilegeCell", "ZelPorPrivilegeCell"}},
        {5, {"ZelJHPrivilegeCell", "ZelPorPrivilegeCell"}},
        {6, {"ZelTotalChargeCell", "ZelPorTotalChargeCell"}},
        {7, {"ZelJHLimitBuyCell", "ZelPorJHLimitBuyCell"}},
        {8, {"ZelOnlineWelfareCell", "ZelPorOnlineWelfareCell"}},
        {9, {"ZelDayWelfareCell", "ZelPorDayWelfareCell"}},
        {10, {"ZelHolidayWelfareCell", "ZelPorHolidayWelfareCell"}},
        {18, {"ZelJHLargeBillCell", "ZelJHPorLargeBillCell"}},
        {19, {"ZelJHLuckyCardCell", "ZelJHPorLuckyCardCell"}},
        {20, {"ZelJHInfiniteRechargeCell", "ZelJHPorInfiniteRechargeCell"}},
    };
    return table;
}

// Built on its first call, so the registry exists whenever the first registerCell runs, whatever
// order the callers start in.
std::map<std::string, ZelFeatureCellClasses::Maker>& makers() {
    static std::map<std::string, ZelFeatureCellClasses::Maker> registered;
    return registered;
}

}  // namespace

std::string ZelFeatureCellClasses::cellClassName(const std::optional<std::string>& menuId, bool portrait) {
    // Example: "19" reads as 19 and finds the lucky-card pair; an absent id reads as 0, which the
    // table lacks, so the skin's base cell comes back.
    long id = menuId ? foundation::Value(*menuId).integerValue() : 0;
    auto it = featureClasses().find(id);
    if (it == featureClasses().end()) return portrait ? kPortraitBaseCell : kLandscapeBaseCell;
    return portrait ? it->second.portrait : it->second.landscape;
}

std::vector<std::string> ZelFeatureCellClasses::cellClassNames(bool portrait) {
    std::vector<std::string> names{portrait ? kPortraitBaseCell : kLandscapeBaseCell};
    // The map iterates in ascending id order, so ids 3, 4 and 5, which share one pair, arrive back
    // to back and the back() check keeps one copy. The result is the base cell and ten names; only
    // adjacent repeats are dropped.
    for (const auto& [id, classes] : featureClasses()) {
        std::string name = portrait ? classes.portrait : classes.landscape;
        if (names.back() != name) names.push_back(name);
    }
    return names;
}

void ZelFeatureCellClasses::registerCell(const std::string& className, Maker maker) {
    // A later registration under the same name replaces the earlier maker.
    makers()[className] = std::move(maker);
}

ZelFeatureCellClasses::Maker ZelFeatureCellClasses::makerFor(const std::string& className, bool portrait) {
    auto it = makers().find(className);
    // An empty std::function counts as unregistered, so the fallback below applies.
    if (it != makers().end() && it->second) return it->second;
    // The fallback builds the skin's base cell but with the caller's identifier, so the reuse
    // identifier stays the feature's class name.
    if (portrait)
        return [](const std::string& id) -> std::shared_ptr<ZelFeatureCell> {
            return ui::make<ZelPorContentGiftCell>(ui::TableViewCellStyle::Default, id);
        };
    return [](const std::string& id) -> std::shared_ptr<ZelFeatureCell> {
        return ui::make<ZelRightViewCell>(ui::TableViewCellStyle::Default, id);
    };
}

// Leaves the id table alone; afterwards every class is built as a base cell until it is registered
// again.
void ZelFeatureCellClasses::reset() { makers().clear(); }

}  // namespace mall
