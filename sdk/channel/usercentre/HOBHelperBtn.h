#pragma once
// The floating user-centre button: one per process, lying over the game after a channel
// login. The player drags it; released, it docks half hidden at the nearest edge (or stays
// in full where it was let go); a tap opens the user centre. It also runs the online-time
// report: every 120 s the account is reported to the channel server, and when the server
// answers that the day's play time is used up the report stops and the anti-addiction lock
// covers the top window.
//
// Sizes are in points of the top window, whose width and height are read once, when the
// button is made.
#include <memory>

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Button.h"
#include "sdk/channel/login/HelperButton.h"

namespace channel {

class HOBHelperBtn : public ui::Button, public HelperButton {
public:
    UI_VIEW_CLASS(HOBHelperBtn, ui::Button)

    // Docking directions (btnAnimations).
    enum Direction : int { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3, kNone = 4 };

    static constexpr double kReportInterval = 120;
    // Move events past this distance from the centre make a touch a drag.
    static constexpr double kDragThreshold = 30;
    // Within this distance of an edge a released button docks there.
    static constexpr double kEdgeDistance = 60;
    static constexpr double kMoveSpeed = 600;  // points per second
    static constexpr double kDockedAlpha = 0.5;
    static constexpr double kDraggedAlpha = 0.51;
    static constexpr const char* kLogoutMessage = "注销";
    static constexpr const char* kLogoutCode = "-9";

    // The one button, made on the first call and added to the top window of that moment.
    static std::shared_ptr<HOBHelperBtn> shared();
    static void show();
    static void hide();
    // Takes the button off its window, stops its report and forgets it (tests, a new app run).
    static void reset();

    // ---- what the login window, the pay centre and the facade use
    void setShown(bool shown) override { setHidden(!shown); }
    void setFailedBlock(FailedBlock block) override { FailedBlock_ = std::move(block); }
    void setLoginData(std::shared_ptr<LoginResult> loginData) override { loginData_ = std::move(loginData); }
    // Logs "开启定时器" and starts the online-time report; a report already running stops
    // first, so exactly one reports.
    void startTimer() override;
    void cancelTimer() override;
    bool hasTimer() const override { return timer_ != nullptr; }

    // The running report's timer; a report stopped by the lock keeps its (cancelled) timer
    // here until a logout clears it.
    const std::shared_ptr<foundation::dispatch::TimerSource>& timer() const { return timer_; }
    void setTimer(std::shared_ptr<foundation::dispatch::TimerSource> timer) { timer_ = std::move(timer); }
    const FailedBlock& failedBlock() const { return FailedBlock_; }
    const std::shared_ptr<LoginResult>& loginData() const { return loginData_; }

    // ---- state
    int status() const { return status_; }
    // Sets the status, then keeps a fully shown button inside the screen.
    void setStatus(int status);
    int btnAnimations() const { return btnAnimations_; }
    int screenFlag() const { return screenFlag_; }
    bool isMoving() const { return isMoving_; }
    int touchCount() const { return touchCount_; }
    double keyWindowWidth() const { return keyWindowWidth_; }
    double keyWindowHeight() const { return keyWindowHeight_; }

    // The edge a button released with its centre where it is now docks at.
    int checkingDirection() const;
    // Docks at the edge (or, with kNone, stays in full where it is).
    void startAnimation(int direction);

    // A drag: the first move of a touch only counts; later ones move the button once
    // they leave the threshold.
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;

private:
    void didInit();
    // Touch up inside: a tap opens the user centre, the end of a drag docks.
    void endDo();
    // A touch that ends outside or is cancelled: the next touch starts afresh.
    void forgetTouch();
    void recordScreenStatus();
    void moveWhenTouchToChangesStatus();
    void starMoveToCenter(ui::Point point);
    void showDocked(Direction side);
    void doShowHelperVC();
    void requestTimer();
    void logoutFromUserCentre();

    double keyWindowWidth_ = 0, keyWindowHeight_ = 0;
    int status_ = 0;
    int btnAnimations_ = kNone;
    int screenFlag_ = 0;
    bool isMoving_ = false;
    int touchCount_ = 0;
    std::shared_ptr<foundation::dispatch::TimerSource> timer_;
    FailedBlock FailedBlock_;
    std::shared_ptr<LoginResult> loginData_;
};

}  // namespace channel
