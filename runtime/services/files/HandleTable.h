#pragma once
// Small positive integer ids for native object pointers, so that scripts and command
// buffers carry ids only. Ids start at 1. A freed id goes to the back of a first-in,
// first-out free list and is handed out again only while more than 100 ids are free,
// which keeps a just-freed id from meaning a new object at once. Lookups are one load
// and one bit test. Not locked: each table belongs to one thread.
#include <cstdint>
#include <functional>

namespace nimbo {

class HandleTable {
public:
    HandleTable() = default;
    ~HandleTable();
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Stores the pointer (its bit 0 must be clear) and returns its new id.
    std::uint32_t add(void* object);
    // Frees the id; ids out of range and ids already free are ignored.
    void remove(std::int64_t id);
    // The pointer stored under the id, or null.
    void* get(std::int64_t id) const {
        std::uint64_t index = static_cast<std::uint64_t>(id) - 1;
        if (index >= static_cast<std::uint64_t>(nextUnused_)) return nullptr;
        std::uint64_t word = slots_[index];
        return (word & 1) ? nullptr : reinterpret_cast<void*>(word);
    }
    template <class T>
    T* get(std::int64_t id) const {
        return static_cast<T*>(get(id));
    }

    // Calls fn(id, pointer) for every live id, in id order.
    void forEach(const std::function<void(std::uint32_t id, void* object)>& fn) const;
    // Frees every id and the slot array; the next id is 1 again.
    void reset();

    std::int64_t liveCount() const { return liveCount_; }
    std::int64_t capacity() const { return capacity_; }

private:
    std::uint64_t* slots_ = nullptr;
    std::int64_t capacity_ = 0;
    std::int64_t nextUnused_ = 0;
    std::int64_t liveCount_ = 0;
    std::int64_t freeHead_ = -1;
    std::int64_t freeTail_ = -1;
};

}  // namespace nimbo
