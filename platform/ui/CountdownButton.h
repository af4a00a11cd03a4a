#pragma once
// A countdown button (the "send code again in N s" kind): startCountdown disables the
// button and shows the seconds left, once a second on the clock; at the end it is enabled
// again with the finished title.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"

namespace ui {

class CountdownButton : public Button {
public:
    UI_VIEW_CLASS(CountdownButton, Button)
    explicit CountdownButton(const Rect& frame = {}, ButtonType type = ButtonType::Custom) : Button(frame, type) {}
    ~CountdownButton() override;

    static constexpr int kDefaultSeconds = 30;

    // The title while counting: a printf format with one %d (default "%ds").
    void setCountdownFormat(std::string format) { format_ = std::move(format); }
    // The title when the count ends (default: the normal title from before the start).
    void setFinishedTitle(std::string title) { finishedTitle_ = std::move(title); }
    // Optional: called on every tick with the seconds left (after the title is set), and at the end.
    std::function<void(CountdownButton&, int secondsLeft)> onTick;
    std::function<void(CountdownButton&)> onFinished;

    // Starts (or restarts) the count.
    void startCountdown(int seconds = kDefaultSeconds);
    // Stops the count without finishing it (the button stays as it is).
    void stopCountdown();
    bool isCounting() const { return timer_ != nullptr; }
    int secondsLeft() const { return left_; }

private:
    void tick();
    std::string format_ = "%ds";
    std::string finishedTitle_;
    std::shared_ptr<foundation::Timer> timer_;
    int left_ = 0;
};

}  // namespace ui
