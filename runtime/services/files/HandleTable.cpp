/*
 * Maps objects to small numeric ids. An id is its slot index + 1, so 0 is never issued. A slot
 * holds the object pointer (low bit clear) or, once freed, 1 or the next free index shifted left
 * with the low bit set, which links freed slots oldest first. add uses untouched capacity first,
 * then a freed slot once more than 100 are free, and otherwise doubles the array.
 */
#include "runtime/services/files/HandleTable.h"

#include <cstdlib>
#include <cstring>

namespace nimbo {

namespace {
// Free slots are reused only while more than this many are free.
constexpr std::int64_t kReuseReserve = 100;
constexpr std::int64_t kInitialCapacity = 4096;
}  // namespace

HandleTable::~HandleTable() { std::free(slots_); }

std::uint32_t HandleTable::add(void* object) {
    std::int64_t index;
    if (nextUnused_ < capacity_) {
        index = nextUnused_++;
    } else if (liveCount_ + kReuseReserve < nextUnused_) {
        index = freeHead_;
        freeHead_ = static_cast<std::int64_t>(slots_[index] >> 1);
    } else {
        std::int64_t newCapacity = capacity_ == 0 ? kInitialCapacity : capacity_ * 2;
        auto* grown = static_cast<std::uint64_t*>(std::malloc(sizeof(std::uint64_t) * newCapacity));
        // Only the used prefix is copied, since the slots past nextUnused_ hold nothing yet.
        if (slots_) std::memcpy(grown, slots_, sizeof(std::uint64_t) * nextUnused_);
        std::free(slots_);
        slots_ = grown;
        capacity_ = newCapacity;
        index = nextUnused_++;
    }
    slots_[index] = reinterpret_cast<std::uint64_t>(object);
    ++liveCount_;
    return static_cast<std::uint32_t>(index + 1);
}

void HandleTable::remove(std::int64_t id) {
    std::uint64_t index = static_cast<std::uint64_t>(id) - 1;
    // Ids out of range, id 0 included, and already freed slots are ignored, so a second remove of
    // the same id does nothing.
    if (index >= static_cast<std::uint64_t>(nextUnused_) || (slots_[index] & 1)) return;
    slots_[index] = 1;
    if (freeTail_ == -1)
        freeHead_ = static_cast<std::int64_t>(index);
    else
        slots_[freeTail_] = (index << 1) | 1;
    freeTail_ = static_cast<std::int64_t>(index);
    --liveCount_;
}

void HandleTable::forEach(const std::function<void(std::uint32_t id, void* object)>& fn) const {
    for (std::int64_t i = 0; i < nextUnused_; ++i)
        if (!(slots_[i] & 1)) fn(static_cast<std::uint32_t>(i + 1), reinterpret_cast<void*>(slots_[i]));
}

void HandleTable::reset() {
    std::free(slots_);
    slots_ = nullptr;
    capacity_ = nextUnused_ = liveCount_ = 0;
    freeHead_ = freeTail_ = -1;
}

}  // namespace nimbo
