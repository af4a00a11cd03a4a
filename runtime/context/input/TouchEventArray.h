#pragma once
// TouchEventArray: the touches of one platform touch callback, as the GL view hands them to
// the touch system: for each touch its key (the platform touch's identity, replaced by the
// touch id once the touch system knows it), its position in pixels of the view (points times
// the content scale factor) and its timestamp in seconds. Room for ten touches lies inside
// the batch; a batch of more moves all four arrays to the heap.
#include <cstdint>
#include <memory>

namespace nimbo {

struct TouchEventArray {
    static constexpr int kInlineCount = 10;

    TouchEventArray() = default;
    TouchEventArray(const TouchEventArray&) = delete;
    TouchEventArray& operator=(const TouchEventArray&) = delete;

    int count = 0;
    std::int64_t* keys = inlineKeys_;
    float* xs = inlineXs_;
    float* ys = inlineYs_;
    double* timestamps = inlineTimestamps_;

    void add(std::int64_t key, float x, float y, double timestamp) {
        if (count == capacity_) grow();
        keys[count] = key;
        xs[count] = x;
        ys[count] = y;
        timestamps[count] = timestamp;
        ++count;
    }

private:
    void grow() {
        int capacity = capacity_ * 2;
        auto newKeys = std::make_unique<std::int64_t[]>(capacity);
        auto newXs = std::make_unique<float[]>(capacity);
        auto newYs = std::make_unique<float[]>(capacity);
        auto newTimestamps = std::make_unique<double[]>(capacity);
        for (int i = 0; i < count; ++i) {
            newKeys[i] = keys[i];
            newXs[i] = xs[i];
            newYs[i] = ys[i];
            newTimestamps[i] = timestamps[i];
        }
        heapKeys_ = std::move(newKeys);
        heapXs_ = std::move(newXs);
        heapYs_ = std::move(newYs);
        heapTimestamps_ = std::move(newTimestamps);
        keys = heapKeys_.get();
        xs = heapXs_.get();
        ys = heapYs_.get();
        timestamps = heapTimestamps_.get();
        capacity_ = capacity;
    }

    int capacity_ = kInlineCount;
    std::int64_t inlineKeys_[kInlineCount];
    float inlineXs_[kInlineCount];
    float inlineYs_[kInlineCount];
    double inlineTimestamps_[kInlineCount];
    std::unique_ptr<std::int64_t[]> heapKeys_;
    std::unique_ptr<float[]> heapXs_;
    std::unique_ptr<float[]> heapYs_;
    std::unique_ptr<double[]> heapTimestamps_;
};

}  // namespace nimbo
