#pragma once
// A record of the view animations the program asked for (kind, timing, options and the
// animated key paths), for tests that check how something animates. It records only while
// a test has turned it on (TestDriver::setRecording).
#include <string>
#include <vector>

namespace ui {

struct AnimationRecord {
    std::string kind;  // "basic", "spring" or "transition"
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    double damping = 0;
    double initialVelocity = 0;
    std::string viewClass;              // transitions: the class of the view
    std::vector<std::string> keyPaths;  // "opacity", "position", "bounds", "transform", "backgroundColor"
};

class AnimationLog {
public:
    static AnimationLog& shared();
    const std::vector<AnimationRecord>& records() const { return records_; }
    void clear() { records_.clear(); }
    void add(AnimationRecord r) {
        if (recording_) records_.push_back(std::move(r));
    }
    bool isRecording() const { return recording_; }
    void setRecording(bool on) { recording_ = on; }

private:
    std::vector<AnimationRecord> records_;
    bool recording_ = false;
};

}  // namespace ui
