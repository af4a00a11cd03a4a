#include "runtime/graphics/webgl/WebGLShaderPacking.h"

#include <algorithm>
#include <cstdint>

namespace nimbo::webgl1 {

namespace {

// The packing order: four-component rows (matrices of four, then of two, then vectors), then
// three (matrices, vectors), then two, then single components.
int packingRank(const PackedVariable& v) {
    switch (v.components) {
        case 4:
            return v.rows == 4 ? 0 : v.rows == 2 ? 1 : 2;
        case 3:
            return v.rows == 3 ? 3 : 4;
        case 2:
            return 5;
        default:
            return 6;
    }
}

// Whether `count` rows from `first` have every column of `mask` free.
bool rowsFree(const std::vector<std::uint8_t>& grid, long first, long count, std::uint8_t mask) {
    for (long r = first; r < first + count; ++r)
        if (grid[static_cast<std::size_t>(r)] & mask) return false;
    return true;
}

void take(std::vector<std::uint8_t>& grid, long first, long count, std::uint8_t mask) {
    for (long r = first; r < first + count; ++r) grid[static_cast<std::size_t>(r)] |= mask;
}

}  // namespace

bool fitsPacking(std::vector<PackedVariable> variables, long vectors) {
    if (vectors < 0) vectors = 0;
    // Counted first, so that a huge declaration fails without a grid of its size. A variable
    // needs its components and no fewer than its rows.
    long long components = 0;
    for (PackedVariable& v : variables) {
        v.components = std::clamp(v.components, 1, 4);
        v.rows = std::max(v.rows, 1);
        if (v.elements <= 0) v.elements = 1;
        const long long rows = static_cast<long long>(v.rows) * v.elements;
        if (rows > vectors) return false;
        components += rows * v.components;
        if (components > 4LL * vectors) return false;
    }
    std::stable_sort(variables.begin(), variables.end(),
                     [](const PackedVariable& a, const PackedVariable& b) {
                         const int ra = packingRank(a), rb = packingRank(b);
                         if (ra != rb) return ra < rb;
                         // Single components go largest first.
                         return ra == 6 && a.elements > b.elements;
                     });
    // The columns each row has taken, a bit each.
    std::vector<std::uint8_t> grid(static_cast<std::size_t>(vectors), 0);
    long top = 0;             // the next row from the top
    long bottom = vectors;    // rows from here down hold pairs packed from the bottom
    bool fromBottom = false;  // no rows left at the top: pairs go to the bottom rows' right half
    for (const PackedVariable& v : variables) {
        const long rows = static_cast<long>(v.rows) * v.elements;
        if (v.components >= 2) {
            const std::uint8_t mask = static_cast<std::uint8_t>((1u << v.components) - 1u);
            if (!fromBottom && top + rows <= vectors) {
                take(grid, top, rows, mask);
                top += rows;
                continue;
            }
            // Rows of three or four components no longer fit anywhere; a pair goes to the
            // highest rows whose right half is free.
            if (v.components > 2) return false;
            fromBottom = true;
            long first = bottom - rows;
            while (first >= 0 && !rowsFree(grid, first, rows, 0b1100)) --first;
            if (first < 0) return false;
            take(grid, first, rows, 0b1100);
            bottom = first;
            continue;
        }
        // A single component: the column whose free run from its first free row is the
        // shortest that holds the variable, at the top of that run.
        long bestStart = -1, bestRun = 0;
        int bestColumn = -1;
        for (int column = 0; column < 4; ++column) {
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << column);
            long start = 0;
            while (start < vectors && (grid[static_cast<std::size_t>(start)] & bit)) ++start;
            long run = 0;
            while (start + run < vectors && !(grid[static_cast<std::size_t>(start + run)] & bit)) ++run;
            if (run >= rows && (bestColumn < 0 || run < bestRun)) {
                bestColumn = column, bestStart = start, bestRun = run;
            }
        }
        if (bestColumn < 0) return false;
        take(grid, bestStart, rows, static_cast<std::uint8_t>(1u << bestColumn));
    }
    return true;
}

}  // namespace nimbo::webgl1
