#pragma once
// FilterData: one filter of the display list (a colour matrix, a blur pass, a glow or a
// custom shader pair), described by the script and listed on nodes. The record holds the
// filter's type, padding, shader sources and uniform values; the render walk and the
// renderer's filter programs read it.
//
// Nodes and the filter table each hold a reference. Destroying a filter (command 142, or
// a flushed release) takes it out of the table and marks it destroyed; nodes that still
// list it keep the record alive but skip it (alive() is false).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nimbo {

class ScriptObject;

class FilterData {
public:
    struct Slot {
        std::int32_t offset = 0;
        std::int32_t count = 0;
    };

    FilterData() = default;
    FilterData(const FilterData&) = delete;
    FilterData& operator=(const FilterData&) = delete;

    void addRef() { ++refCount_; }
    void release() {
        if (--refCount_ == 0) delete this;
    }
    bool alive() const { return !destroyed_; }
    void markDestroyed() {
        destroyed_ = true;
        id = -1;
        owner = nullptr;
    }

    // The type (command only) and the sources; a non-empty name list ("a b ") replaces the
    // uniform slots, one per name followed by a space.
    void setFilterData(std::string_view vertex, std::string_view fragment, std::string_view names);
    // All uniform values: the first call sizes the array; later calls must give the same
    // count. Returns false (and logs) on a length mismatch.
    bool setValues(const float* values, std::int32_t n);
    // One uniform's values, when the slot exists and holds exactly n values.
    void setUniform(std::int32_t slotIndex, const float* values, std::int32_t n);
    void setPadding(float top, float bottom, float left, float right);

    std::int32_t id = -1;
    ScriptObject* owner = nullptr;
    float paddingTop = 0, paddingBottom = 0, paddingLeft = 0, paddingRight = 0;
    bool hasPadding = false;
    std::int32_t type = 0;  // 1 colorTransform, 2 blur, 3 glow, 4 custom
    std::string vertexSource, fragmentSource;
    std::vector<float> values;
    std::vector<Slot> slots;
    std::map<std::string, std::int32_t, std::less<>> uniformIndex;

private:
    ~FilterData() = default;
    void recomputeSlots();

    int refCount_ = 1;
    bool destroyed_ = false;
};

// A node's counted hold on a filter; empty for a listed id that named no filter.
class FilterRef {
public:
    FilterRef() = default;
    explicit FilterRef(FilterData* f) : f_(f) {
        if (f_) f_->addRef();
    }
    FilterRef(const FilterRef& o) : FilterRef(o.f_) {}
    FilterRef(FilterRef&& o) noexcept : f_(o.f_) { o.f_ = nullptr; }
    FilterRef& operator=(FilterRef o) noexcept {
        std::swap(f_, o.f_);
        return *this;
    }
    ~FilterRef() {
        if (f_) f_->release();
    }
    // The filter when it is still alive, else none.
    FilterData* get() const { return f_ && f_->alive() ? f_ : nullptr; }

private:
    FilterData* f_ = nullptr;
};

}  // namespace nimbo
