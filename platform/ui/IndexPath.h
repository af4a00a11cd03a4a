#pragma once
// A position in a sectioned list: section and row (item in a collection).
#include <compare>
#include <string>

namespace ui {

struct IndexPath {
    long section = 0;
    long row = 0;

    static IndexPath forRow(long row, long section) { return {section, row}; }
    static IndexPath forItem(long item, long section) { return {section, item}; }
    long item() const { return row; }
    std::string description() const { return "{" + std::to_string(section) + ", " + std::to_string(row) + "}"; }
    auto operator<=>(const IndexPath&) const = default;
};

}  // namespace ui
