/*
 * Keeps a filter record's shader sources, uniform slot table and flat uniform value array in step.
 * The value array holds, for each uniform in turn, a count word followed by that many floats.
 * recomputeSlots walks this layout to find each slot's offset and count. It runs again whenever
 * the names or the whole array change, so setUniform can then overwrite one slot's values in
 * place. The name list only sizes the slot table; the values alone decide where each slot's values
 * sit.
 */
#include "runtime/graphics/native/FilterData.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/foundation/Log.h"

namespace nimbo {

void FilterData::setFilterData(std::string_view vertex, std::string_view fragment, std::string_view names) {
    vertexSource.assign(vertex);
    fragmentSource.assign(fragment);
    // An empty name list keeps the existing slots, so a call that only changes the sources leaves
    // the uniform layout as it was.
    if (names.empty()) return;
    slots.clear();
    uniformIndex.clear();
    size_t start = 0;
    // Only names followed by a space count: "a b" yields just slot a. A repeated name adds a slot
    // each time, but uniformIndex keeps the later index.
    for (size_t space = names.find(' '); space != std::string_view::npos; space = names.find(' ', start)) {
        std::string name(names.substr(start, space - start));
        std::int32_t index = static_cast<std::int32_t>(slots.size());
        slots.push_back(Slot{});
        uniformIndex[name] = index;
        start = space + 1;
    }
    recomputeSlots();
}

bool FilterData::setValues(const float* v, std::int32_t n) {
    if (n < 0) return false;
    // A first call with n of 0 leaves the array empty, so the next call sizes it again.
    if (values.empty()) {
        values.assign(v, v + n);
    } else if (static_cast<size_t>(n) != values.size()) {
        Log::print(Log::Error, "%s", "filter uniform data length error !");
        return false;
    } else {
        std::copy(v, v + n, values.begin());
    }
    recomputeSlots();
    return true;
}

void FilterData::setUniform(std::int32_t slotIndex, const float* v, std::int32_t n) {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= slots.size()) return;
    const Slot& slot = slots[slotIndex];
    if (slot.count != n || n < 0) return;
    if (static_cast<size_t>(slot.offset) + static_cast<size_t>(n) > values.size()) return;
    std::copy(v, v + n, values.begin() + slot.offset);
}

void FilterData::setPadding(float top, float bottom, float left, float right) {
    paddingTop = top;
    paddingBottom = bottom;
    paddingLeft = left;
    paddingRight = right;
    hasPadding = top != 0 || bottom != 0 || left != 0 || right != 0;
}

// Walks the values (count word, then that many values, per uniform) and records where each
// slot's values start. Counts that run past the end (or are not whole numbers of at least
// 0) leave that slot and the later ones empty.
void FilterData::recomputeSlots() {
    size_t pos = 0;
    for (Slot& slot : slots) {
        slot = Slot{};
        if (pos >= values.size()) continue;
        float k = values[pos];
        // Example: values {2, p, q, 1, r} give slot 0 offset 1 count 2, and slot 1 offset 4 count
        // 1. A count of 3 in the last example would exceed the 4 words left after it, which
        // empties that slot and every later one.
        if (!(k >= 0) || k != std::floor(k) || k > static_cast<float>(values.size() - pos - 1)) {
            pos = values.size();
            continue;
        }
        slot.offset = static_cast<std::int32_t>(pos + 1);
        slot.count = static_cast<std::int32_t>(k);
        pos += 1 + slot.count;
    }
}

}  // namespace nimbo
