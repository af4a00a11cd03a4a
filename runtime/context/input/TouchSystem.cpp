/*
 * Keeps a table of touch records indexed by touch id and turns each batch from the GL view into
 * reports to the runtime. Each callback first converts the batch to canvas space, then matches
 * platform keys to active records and writes the ids back into the batch. Moves share a per-frame
 * time budget: reportMoves subtracts its elapsed time, and once the budget is spent or deferral
 * has begun, moved only stores positions and marks records pending until flushPendingMoves refills
 * the budget and sends them in one report. init must run first, since every callback returns early
 * while disabled.
 */
#include "runtime/context/input/TouchSystem.h"

#include <cmath>

#include "platform/foundation/Clock.h"
#include "runtime/context/NativeContext.h"
#include "runtime/core/page/CanvasLayout.h"

namespace nimbo {

bool TouchSystem::init() {
    enabled_ = true;
    budget_ = kMoveBudgetMs;
    activeCount_ = 0;
    singleTouch_ = false;
    movesPending_ = false;
    records_.clear();
    // Reserving room for a full inline batch keeps the usual finger counts free of reallocation.
    records_.reserve(TouchEventArray::kInlineCount);
    moveIds_.reserve(TouchEventArray::kInlineCount);
    moveXs_.reserve(TouchEventArray::kInlineCount);
    moveYs_.reserve(TouchEventArray::kInlineCount);
    return true;
}

void TouchSystem::toCanvasSpace(TouchEventArray& touches) const {
    float ratio = CanvasLayout::devicePixelRatio();
    // A zero ratio leaves the positions in pixels rather than dividing by zero; with a ratio of 2,
    // pixel 300 becomes 150.
    if (ratio == 0) return;
    for (int i = 0; i < touches.count; ++i) {
        touches.xs[i] /= ratio;
        touches.ys[i] /= ratio;
    }
}

TouchSystem::Record* TouchSystem::findActive(std::int64_t key) {
    for (Record& record : records_)
        if (record.active && record.key == key) return &record;
    return nullptr;
}

TouchSystem::Record& TouchSystem::findOrCreate(std::int64_t key, bool& created) {
    created = false;
    if (Record* record = findActive(key)) return *record;
    created = true;
    Record* slot = nullptr;
    // The first free record is reused, so ids stay small: with ids 0 and 1 taken and finger 0
    // lifted, the next finger gets 0 again.
    for (Record& record : records_) {
        if (!record.active) {
            slot = &record;
            break;
        }
    }
    if (!slot) {
        records_.emplace_back();
        slot = &records_.back();
        // A record's id is its index and never changes, which is why callers can look a record up
        // again by id.
        slot->id = static_cast<int>(records_.size() - 1);
    }
    slot->active = true;
    slot->movePending = false;
    slot->key = key;
    ++activeCount_;
    return *slot;
}

void TouchSystem::startRecord(Record& record, float x, float y, double timestamp) {
    // Position and both box corners start at the touch point, so the box has size zero until the
    // finger moves.
    record.x = record.minX = record.maxX = x;
    record.y = record.minY = record.maxY = y;
    record.movePending = false;
    record.startTime = timestamp;
}

void TouchSystem::widen(Record& record, float x, float y) {
    record.minX = std::fmin(record.minX, x);
    record.maxX = std::fmax(record.maxX, x);
    record.minY = std::fmin(record.minY, y);
    record.maxY = std::fmax(record.maxY, y);
}

void TouchSystem::report(int type, int count, const std::int64_t* ids, const float* xs, const float* ys) {
    // Without a runtime nothing is reported, but the table is still kept up to date.
    if (runtime_) runtime_->dispatchTouch(type, count, ids, xs, ys);
}

void TouchSystem::reportMoves() {
    if (moveIds_.empty()) return;
    double start = foundation::now();
    report(Move, static_cast<int>(moveIds_.size()), moveIds_.data(), moveXs_.data(), moveYs_.data());
    // Elapsed seconds become milliseconds; a report taking 4 ms leaves 6 of the 10.
    budget_ -= (foundation::now() - start) * 1000.0;
    moveIds_.clear();
    moveXs_.clear();
    moveYs_.clear();
}

void TouchSystem::began(TouchEventArray& touches) {
    if (!enabled_) return;
    toCanvasSpace(touches);
    for (int i = 0; i < touches.count; ++i) {
        bool created = false;
        Record& record = findOrCreate(touches.keys[i], created);
        startRecord(record, touches.xs[i], touches.ys[i], touches.timestamps[i]);
        touches.keys[i] = record.id;
        reportOne(Start, record.id, touches.xs[i], touches.ys[i]);
    }
    // Taken from the count after the whole batch; a second finger landing later sets it false, so
    // neither finger can then tap until a new began finds one finger.
    singleTouch_ = activeCount_ == 1;
}

void TouchSystem::moved(TouchEventArray& touches) {
    if (!enabled_) return;
    toCanvasSpace(touches);
    // Once deferring has begun, every later move of the frame is deferred too, until
    // flushPendingMoves clears movesPending_.
    bool deferring = movesPending_ || budget_ <= 0;
    movesPending_ = deferring;
    moveIds_.clear();
    moveXs_.clear();
    moveYs_.clear();
    for (int i = 0; i < touches.count; ++i) {
        float x = touches.xs[i], y = touches.ys[i];
        bool created = false;
        Record& record = findOrCreate(touches.keys[i], created);
        touches.keys[i] = record.id;
        if (created) {
            // A finger the system did not know: it starts here.
            startRecord(record, x, y, touches.timestamps[i]);
            reportOne(Start, record.id, x, y);
            continue;
        }
        if (deferring) {
            // Deferred moves skip the threshold; only the latest position is kept for the flush to
            // report.
            record.movePending = true;
            record.x = x;
            record.y = y;
        } else if (std::fabs(x - record.x) >= kMoveThreshold || std::fabs(y - record.y) >= kMoveThreshold) {
            // A smaller change keeps the stored position, so slow drift adds up until it counts.
            record.x = x;
            record.y = y;
            moveIds_.push_back(record.id);
            moveXs_.push_back(x);
            moveYs_.push_back(y);
        }
        // The box widens with every position, reported or not, so small drifts still count against
        // a tap.
        widen(record, x, y);
    }
    // A deferring call sends nothing; its positions wait in the records.
    if (!deferring) reportMoves();
}

void TouchSystem::ended(TouchEventArray& touches) {
    if (!enabled_) return;
    toCanvasSpace(touches);
    for (int i = 0; i < touches.count; ++i) {
        Record* record = findActive(touches.keys[i]);
        // A key with no active record is skipped and keeps its platform value in the batch.
        if (!record) continue;
        float x = touches.xs[i], y = touches.ys[i];
        int id = record->id;
        touches.keys[i] = id;
        widen(*record, x, y);
        reportOne(End, id, x, y);
        // The report ran script; the table may not have moved, but look the record up by id.
        Record& r = records_[id];
        // A tap needs the finger to have been the only one at the last began, under 0.5 s down and
        // a box under 10 both ways; down at 1.00, up at 1.30 with a box of 6 by 4 reports End and
        // then Tap.
        if (singleTouch_ && touches.timestamps[i] - r.startTime < kTapSeconds && r.maxX - r.minX < kTapBox &&
            r.maxY - r.minY < kTapBox)
            reportOne(Tap, id, x, y);
        // The record may have been freed while its reports ran, so the count drops only when it is
        // still active.
        if (r.active) {
            r.active = false;
            --activeCount_;
        }
    }
}

void TouchSystem::cancelled(TouchEventArray& touches) {
    if (!enabled_) return;
    toCanvasSpace(touches);
    for (int i = 0; i < touches.count; ++i) {
        Record* record = findActive(touches.keys[i]);
        if (!record) continue;
        int id = record->id;
        touches.keys[i] = id;
        reportOne(Cancel, id, touches.xs[i], touches.ys[i]);
        Record& r = records_[id];
        if (r.active) {
            r.active = false;
            --activeCount_;
        }
    }
}

void TouchSystem::flushPendingMoves() {
    if (!enabled_) return;
    // The budget refills every frame, whether or not moves are waiting.
    budget_ = kMoveBudgetMs;
    if (!movesPending_) return;
    movesPending_ = false;
    moveIds_.clear();
    moveXs_.clear();
    moveYs_.clear();
    // Pending moves are sent in table order, one entry per finger with its latest position.
    for (Record& record : records_) {
        if (!record.active || !record.movePending) continue;
        record.movePending = false;
        moveIds_.push_back(record.id);
        moveXs_.push_back(record.x);
        moveYs_.push_back(record.y);
    }
    reportMoves();
}

void TouchSystem::cancelAllTouches() {
    if (!enabled_) return;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (!records_[i].active) continue;
        records_[i].active = false;
        reportOne(Cancel, records_[i].id, records_[i].x, records_[i].y);
    }
    movesPending_ = false;
    // Every active record was freed above, so the count goes straight to zero; the move budget is
    // left as it is.
    activeCount_ = 0;
}

}  // namespace nimbo
