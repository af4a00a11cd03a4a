/*
 * Keeps one process-wide table from menu id and skin to a cell class, and falls back to the skin's
 * base cell when no feature is registered. The table is a function-local static, so registrations
 * made at any time find it built.
 */
#include "sdk/mall/hall/ZelHallCellClasses.h"

#include <map>

#include "sdk/mall/hall/ZelPorContentMallCell.h"
#include "sdk/mall/hall/ZelPropsRightBaseCell.h"

namespace mall {
namespace {

std::map<std::pair<long, bool>, ZelHallCellClass>& features() {
    static std::map<std::pair<long, bool>, ZelHallCellClass> table;
    return table;
}

template <class Cell>
ZelHallCellClass baseClass(const char* name) {
    return {name, [](const std::string& id) { return ui::make<Cell>(ui::TableViewCellStyle::Default, id); }};
}

ZelHallCellClass baseCell(bool portrait) {
    return portrait ? baseClass<ZelPorContentMallCell>("ZelPorContentMallCell")
                    : baseClass<ZelPropsRightBaseCell>("ZelPropsRightBaseCell");
}

}  // namespace

void ZelHallCellClasses::registerFeature(long menuId, bool portrait, ZelHallCellClass cellClass) {
    // A second registration for the same menu id and skin replaces the first.
    features()[{menuId, portrait}] = std::move(cellClass);
}

ZelHallCellClass ZelHallCellClasses::classFor(long menuId, bool portrait) {
    auto it = features().find({menuId, portrait});
    return it != features().end() ? it->second : baseCell(portrait);
}

std::vector<ZelHallCellClass> ZelHallCellClasses::classesOf(bool portrait) {
    // The base cell comes first, then the skin's feature classes in ascending menu id, the map's
    // key order.
    std::vector<ZelHallCellClass> out{baseCell(portrait)};
    for (const auto& [key, cellClass] : features())
        if (key.second == portrait) out.push_back(cellClass);
    return out;
}

void ZelHallCellClasses::reset() { features().clear(); }

}  // namespace mall
