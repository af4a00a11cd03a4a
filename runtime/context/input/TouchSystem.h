#pragma once
// TouchSystem: turns the GL view's touch callbacks into the game's touch events. Each finger
// gets a small integer id (the index of its record, reused once the finger is up); positions
// are taken from drawable pixels to canvas space by the device pixel ratio. Starts, ends and
// cancels are reported at once; moves are reported at once while the frame's move budget
// lasts (10 ms of report time), after that they are merged into the stored positions and
// reported once by the flush at the start of the next frame. A short single-finger touch
// that stayed in a small box is reported as a tap as well.
//
// Reports go to `onTouch` of `nimbo_native` through the runtime's script engine with the
// types below. Main thread only.
#include <cstdint>
#include <vector>

#include "runtime/context/input/TouchEventArray.h"

namespace nimbo {

class NativeContext;

class TouchSystem {
public:
    enum EventType { Start = 0, End = 1, Move = 2, Cancel = 3, Tap = 4 };
    static constexpr double kMoveBudgetMs = 10.0;
    // A tap: the finger was down less than this and moved within a box smaller than kTapBox.
    static constexpr double kTapSeconds = 0.5;
    static constexpr float kTapBox = 10.0f;
    // Moves smaller than this in both coordinates are not reported.
    static constexpr float kMoveThreshold = 0.01f;

    explicit TouchSystem(NativeContext* runtime = nullptr) : runtime_(runtime) {}
    virtual ~TouchSystem() = default;

    // Enables input with an empty table and a full budget.
    bool init();
    // The GL view's callbacks; the batch's keys become touch ids where a record exists.
    virtual void began(TouchEventArray& touches);
    virtual void moved(TouchEventArray& touches);
    virtual void ended(TouchEventArray& touches);
    virtual void cancelled(TouchEventArray& touches);
    // Start of every frame: a full budget, and the deferred moves reported.
    void flushPendingMoves();
    // The app left the foreground: every active touch is cancelled.
    void cancelAllTouches();

    int activeCount() const { return activeCount_; }
    double moveBudget() const { return budget_; }

private:
    struct Record {
        std::int64_t key = 0;
        int id = 0;
        float x = 0, y = 0;
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool movePending = false;
        bool active = false;
        double startTime = 0;
    };

    Record* findActive(std::int64_t key);
    // The active record of the key, else a new one (created is set).
    Record& findOrCreate(std::int64_t key, bool& created);
    void startRecord(Record& record, float x, float y, double timestamp);
    static void widen(Record& record, float x, float y);
    void report(int type, int count, const std::int64_t* ids, const float* xs, const float* ys);
    void reportOne(int type, std::int64_t id, float x, float y) { report(type, 1, &id, &x, &y); }
    // Reports the collected moves and takes their time from the budget.
    void reportMoves();
    void toCanvasSpace(TouchEventArray& touches) const;

    NativeContext* runtime_;
    bool enabled_ = false;
    std::vector<Record> records_;
    int activeCount_ = 0;
    bool singleTouch_ = false;
    bool movesPending_ = false;
    double budget_ = kMoveBudgetMs;
    // The move report being built; kept between reports so that it allocates once.
    std::vector<std::int64_t> moveIds_;
    std::vector<float> moveXs_, moveYs_;
};

}  // namespace nimbo
