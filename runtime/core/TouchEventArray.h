#pragma once
// TouchEventArray: the touches of one platform touch callback, as the GL view hands them to
// the touch system: for each touch its key (the platform touch's identity, replaced by the
// touch id once the touch system knows it), its position in pixels of the view (points times
// the content scale factor) and its timestamp in seconds.
#include <cstdint>
#include <vector>

namespace nimbo {

struct TouchEventArray {
    int count = 0;
    std::vector<std::int64_t> keys;
    std::vector<float> xs;
    std::vector<float> ys;
    std::vector<double> timestamps;

    void add(std::int64_t key, float x, float y, double timestamp) {
        keys.push_back(key);
        xs.push_back(x);
        ys.push_back(y);
        timestamps.push_back(timestamp);
        ++count;
    }
};

}  // namespace nimbo
