// The frames of the JSON reading straight into models that are no models: containers built
// as values, containers skipped, and the reader that drives the frames.
#include <vector>

#include "platform/foundation/JsonEvents.h"
#include "sdk/mall/core/models/ModelMapping.h"

namespace mall {

namespace {

using foundation::Value;

// Accumulates one container into a foundation Value: scalars are added as they arrive, and each
// nested container gets a child ValueFrame whose finished value is added back here on close.
class ValueFrame : public ModelStreamFrame {
public:
    ValueFrame(bool array, std::function<void(Value&&)> done)
        : value_(array ? Value(Value::Array{}) : Value(Value::Dictionary{})), done_(std::move(done)) {}

    void key(std::string key) override { key_ = std::move(key); }
    void scalar(Value value) override { add(std::move(value)); }
    std::unique_ptr<ModelStreamFrame> open(bool array) override {
        // The child holds this frame's pointer, so the parent must outlive it, which FrameReader's
        // stack order ensures. The key current at open is captured and restored, so for {"a":[1]}
        // the array lands under "a".
        return std::make_unique<ValueFrame>(array, [this, key = key_](Value&& value) {
            key_ = key;
            add(std::move(value));
        });
    }
    void close() override {
        // The value is moved out, so it is handed over once; with no callback it is dropped.
        if (done_) done_(std::move(value_));
    }

private:
    void add(Value value) {
        // Arrays ignore key_; in a dictionary a repeated key replaces the earlier value.
        if (value_.isArray())
            value_.asArray().push_back(std::move(value));
        else
            value_.asDictionary()[key_] = std::move(value);
    }
    Value value_;
    std::function<void(Value&&)> done_;
    std::string key_;
};

// Swallows an unwanted container: scalars are dropped and every nested container gets another
// SkipFrame.
class SkipFrame : public ModelStreamFrame {
public:
    void scalar(Value) override {}
    std::unique_ptr<ModelStreamFrame> open(bool) override { return std::make_unique<SkipFrame>(); }
};

// Drives the frames: each container's events go to the frame of the innermost one open.
class FrameReader : public foundation::JsonEvents {
public:
    FrameReader(const std::function<std::unique_ptr<ModelStreamFrame>(bool)>& top,
                const std::function<void(Value)>& topScalar)
        : top_(top), topScalar_(topScalar) {}

    bool scalar(Value value) override {
        // A scalar outside any container, such as a bare top-level 5, goes to topScalar_; keys
        // there are dropped.
        if (frames_.empty())
            topScalar_(std::move(value));
        else
            frames_.back()->scalar(std::move(value));
        return true;
    }
    bool key(std::string key) override {
        if (!frames_.empty()) frames_.back()->key(std::move(key));
        return true;
    }
    bool startObject() override { return open(false); }
    bool startArray() override { return open(true); }
    bool endObject() override { return close(); }
    bool endArray() override { return close(); }
    // Open frames are dropped without close(), so partial containers never reach their callbacks.
    void restart() override { frames_.clear(); }

private:
    bool open(bool array) {
        auto frame = frames_.empty() ? top_(array) : frames_.back()->open(array);
        // A null frame means the container is not wanted, so it and everything inside it are
        // skipped.
        if (!frame) frame = std::make_unique<SkipFrame>();
        frames_.push_back(std::move(frame));
        return true;
    }
    bool close() {
        // An end event with no open container returns false.
        if (frames_.empty()) return false;
        // Popping first makes the parent innermost again for the next events; done keeps the child
        // alive while its callback adds to the parent.
        std::unique_ptr<ModelStreamFrame> done = std::move(frames_.back());
        frames_.pop_back();
        done->close();
        return true;
    }

    // Both callables are held by reference and must outlive the reader, as readWithFrames's
    // arguments do.
    const std::function<std::unique_ptr<ModelStreamFrame>(bool)>& top_;
    const std::function<void(Value)>& topScalar_;
    std::vector<std::unique_ptr<ModelStreamFrame>> frames_;
};

}  // namespace

std::unique_ptr<ModelStreamFrame> valueFrame(bool array, std::function<void(Value&&)> done) {
    return std::make_unique<ValueFrame>(array, std::move(done));
}

std::unique_ptr<ModelStreamFrame> skipFrame() {
    return std::make_unique<SkipFrame>();
}

bool readWithFrames(std::string_view text,
                    const std::function<std::unique_ptr<ModelStreamFrame>(bool array)>& top,
                    const std::function<void(Value)>& topScalar) {
    FrameReader reader(top, topScalar);
    return foundation::readJSON(text, reader);
}

}  // namespace mall
