#pragma once
// The feature cells of the gift-centre and super-discount content tables by class name.
// Each menu id has a feature class in each skin; the feature folders register a maker
// for each class they build. A class without a maker yet is made as the skin's base cell
// (it shows its empty frame), under the feature's class name as reuse identifier.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/mall/gifts/ZelFeatureCell.h"

namespace mall {

class ZelFeatureCellClasses {
public:
    using Maker = std::function<std::shared_ptr<ZelFeatureCell>(const std::string& reuseIdentifier)>;

    static constexpr const char* kLandscapeBaseCell = "ZelRightViewCell";
    static constexpr const char* kPortraitBaseCell = "ZelPorContentGiftCell";

    // The class of a menu id (read as an integer; missing or non-numeric reads as 0) in
    // the skin; menus without a feature cell get the skin's base cell.
    static std::string cellClassName(const std::optional<std::string>& menuId, bool portrait);
    // The classes a content table registers: the base cell and the ten feature classes.
    static std::vector<std::string> cellClassNames(bool portrait);

    static void registerCell(const std::string& className, Maker maker);
    template <class Cell>
    static void registerCell(const std::string& className) {
        registerCell(className, [](const std::string& id) -> std::shared_ptr<ZelFeatureCell> {
            return ui::make<Cell>(ui::TableViewCellStyle::Default, id);
        });
    }
    // The class's maker, else the skin's base cell.
    static Maker makerFor(const std::string& className, bool portrait);
    // Tests: forgets every registered maker.
    static void reset();
};

}  // namespace mall
