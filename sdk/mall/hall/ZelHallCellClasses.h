#pragma once
// The feature cell class of each hall menu id, per skin. A feature registers its cell
// class once; a menu id without one shows the skin's base cell, which shows nothing. The
// content tables register every class of their skin with their table under its class
// name and dequeue cells by that name.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"

namespace mall {

struct ZelHallCellClass {
    std::string name;
    ui::TableView::CellFactory factory;
};

class ZelHallCellClasses {
public:
    static void registerFeature(long menuId, bool portrait, ZelHallCellClass cellClass);
    // The cell class by its class name (the name its dumps show).
    template <class Cell>
    static void registerFeature(long menuId, bool portrait, std::string className) {
        registerFeature(menuId, portrait, {std::move(className), [](const std::string& id) {
                                               return ui::make<Cell>(ui::TableViewCellStyle::Default, id);
                                           }});
    }
    // The class of the menu id in the skin: the feature's, else the base cell.
    static ZelHallCellClass classFor(long menuId, bool portrait);
    // The base cell and every feature class of the skin.
    static std::vector<ZelHallCellClass> classesOf(bool portrait);
    // Tests: forgets the features' classes.
    static void reset();
};

}  // namespace mall
