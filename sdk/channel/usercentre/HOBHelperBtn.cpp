/*
 * Implements the floating button as a single instance made on first use and kept in a
 * function-local static; reset empties that pointer, so the next shared() call builds and attaches
 * a new button. A drag runs through touchesMoved, which moves the button with starMoveToCenter. On
 * release, endDo either opens the user centre (there was no drag) or picks an edge with
 * checkingDirection and moves there with startAnimation. status_ 1 marks a button shown in full,
 * which setStatus and recordScreenStatus pull back off any edge. The online-time report is a
 * main-queue dispatch timer whose ticks call the upload API; a used-up answer cancels that timer
 * and locks the top window.
 */
#include "sdk/channel/usercentre/HOBHelperBtn.h"

#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "sdk/channel/core/HOBWindowManager.h"
#include "sdk/channel/core/Logins.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/login/VTGameOverView.h"
#include "sdk/channel/login/VTLoginAPI.h"
#include "sdk/channel/usercentre/VTSuTabBarVC.h"

namespace channel {
namespace {

constexpr const char* kRightImage = "vt_suIcon_right.png";
constexpr const char* kLeftImage = "vt_suIcon_left.png";
constexpr const char* kCenterImage = "vt_suIcon_center.png";
// Half of the button lies beyond the edge it docks at; the image sits in the other half.
constexpr double kHalfWidth = 30;
constexpr double kDockDuration = 0.1;

// A function-local static, so the button is made on first use; reset clears this same pointer.
std::shared_ptr<HOBHelperBtn>& instance() {
    static std::shared_ptr<HOBHelperBtn> button;
    return button;
}

void helperLog(const char* text) {
    foundation::log(foundation::LogLevel::Info, "channel", text);
}

}  // namespace

std::shared_ptr<HOBHelperBtn> HOBHelperBtn::shared() {
    auto& button = instance();
    // Made once; every later call returns the same button, hidden or not.
    if (!button) button = ui::make<HOBHelperBtn>();
    return button;
}

void HOBHelperBtn::show() { shared()->setHidden(false); }

void HOBHelperBtn::hide() { shared()->setHidden(true); }

void HOBHelperBtn::reset() {
    auto& button = instance();
    if (!button) return;
    // The report is stopped before the button is taken off its window and dropped.
    button->cancelTimer();
    button->removeFromSuperview();
    button.reset();
}

// Width and height are read only here; later changes to the window do not update them, so docking
// keeps using these numbers.
void HOBHelperBtn::didInit() {
    auto window = HOBWindowManager::topWindow();
    const ui::Rect area = window ? window->frame() : ui::Rect{};
    keyWindowWidth_ = area.size.width;
    keyWindowHeight_ = area.size.height;
    // The button starts docked at the top right. In a window 375 points wide the frame's x is 345,
    // so the left 30 points show and the right half lies past the edge.
    setFrame({keyWindowWidth_ - kHalfWidth, 30, 60, 90});
    setAlpha(kDockedAlpha);
    setImage(VTColor::sdkImageNamed(kRightImage));
    imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    setImageEdgeInsets({0, 0, 0, kHalfWidth});
    if (window) window->addSubview(sharedSelf<HOBHelperBtn>());
    else foundation::log(foundation::LogLevel::Warning, "channel", "floating button: no window to lie on");
    // Status 0 is the docked state, so moveWhenTouchToChangesStatus leaves the half-hidden
    // position alone.
    setStatus(0);
    auto weak = weakSelf<HOBHelperBtn>();
    // The targets capture the button weakly, so the control does not keep it alive.
    addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->endDo();
        },
        ui::ControlEventTouchUpInside);
    // Without this reset, a drag that was cancelled would leave isMoving_ true, and the next tap
    // would dock instead of opening the user centre.
    addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->forgetTouch();
        },
        ui::ControlEventTouchUpOutside | ui::ControlEventTouchCancel);
    // Sets screenFlag_ to 1 when the stored height exceeds the stored width (portrait), else 0.
    recordScreenStatus();
}

void HOBHelperBtn::setStatus(int status) {
    status_ = status;
    moveWhenTouchToChangesStatus();
}

// ---- touches

void HOBHelperBtn::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
    if (touches.empty()) return;
    const ui::Touch& touch = *touches.front();
    const ui::Point p = touch.locationInView(superview());
    // The first move event of a touch only counts, so a small jitter at touch-down does not start
    // a drag.
    if (touchCount_ == 0) {
        touchCount_ = 1;
        return;
    }
    // The finger must be at least 30 points from the button's centre (compared as floats) before
    // the touch becomes a drag. For example, a finger 20 points away stays a tap.
    if (touchCount_ == 1) {
        const ui::Point c = center();
        const double distance = std::hypot(p.x - c.x, p.y - c.y);
        if (static_cast<float>(distance) < static_cast<float>(kDragThreshold)) return;
        touchCount_ = 2;
    }
    // Only a touch whose view is this button moves it.
    if (touch.view() != this) return;
    // The drag swaps the docked alpha 0.5 for 0.51. This exact comparison therefore tells the
    // first dragging move from later ones, so the centre image is set only once per drag.
    if (alpha() == kDockedAlpha) {
        setAlpha(kDraggedAlpha);
        setImage(VTColor::sdkImageNamed(kCenterImage));
        setImageEdgeInsets({});
    }
    isMoving_ = true;
    // Cleared so that a dragged button does not count as docked while it follows the finger.
    btnAnimations_ = kNone;
    starMoveToCenter(p);
}

void HOBHelperBtn::endDo() {
    touchCount_ = 0;
    recordScreenStatus();
    // No drag since touch-down, so the release counts as a tap.
    if (!isMoving_) {
        doShowHelperVC();
        return;
    }
    isMoving_ = false;
    btnAnimations_ = checkingDirection();
    startAnimation(btnAnimations_);
}

void HOBHelperBtn::forgetTouch() {
    touchCount_ = 0;
    isMoving_ = false;
}

// ---- docking

int HOBHelperBtn::checkingDirection() const {
    // The right edge is checked first, then the left, then bottom and top; in a corner the nearer
    // distance wins. In a 375 x 667 window, a centre at (350, 650) has r = 25 and b = 17, so it
    // docks at kBottom. A centre at (350, 300) gives kRight, and (20, 10) gives kTop because 10 <
    // 20. At (200, 300) no edge is within 60, so kNone keeps the button in full.
    const ui::Point c = center();
    const float cx = static_cast<float>(c.x), cy = static_cast<float>(c.y);
    const float r = static_cast<float>(keyWindowWidth_ - c.x);
    const float b = static_cast<float>(keyWindowHeight_ - c.y);
    const float edge = static_cast<float>(kEdgeDistance);
    if (r <= edge) {
        if (b < r) return kBottom;
        if (cy < r) return kTop;
        return kRight;
    }
    if (cx <= edge) {
        if (cy < cx) return kTop;
        if (cx > b) return kBottom;
        return kLeft;
    }
    if (b < edge) return kBottom;
    if (cy < edge) return kTop;
    return kNone;
}

void HOBHelperBtn::startAnimation(int direction) {
    // With kNone the button stays in full where it was released, and status 1 pulls it back off
    // any edge.
    if (direction == kNone) {
        setStatus(1);
        return;
    }
    // Status 0 is set first, so the docked position set inside the animation is not pulled back.
    setStatus(0);
    auto self = sharedSelf<HOBHelperBtn>();
    // The block holds a strong pointer, so the button stays alive while the 0.1 s animation holds
    // it.
    ui::View::animate(kDockDuration, [self, direction] {
        const ui::Point c = self->center();
        switch (direction) {
            case kLeft: {
                // A device with a home indicator held in landscape keeps the button clear of
                // the rounded corner: it stays in full at the left.
                auto key = ui::Application::shared().keyWindow();
                const bool inset = key && key->safeAreaInsets().bottom > 0;
                // screenFlag_ 0 means the stored window is not taller than it is wide.
                if (inset && self->screenFlag_ == 0) {
                    self->setCenter({kEdgeDistance, c.y});
                    self->setStatus(1);
                } else {
                    self->setCenter({0, c.y});
                    self->showDocked(kLeft);
                }
                break;
            }
            case kTop:
                // In portrait the top edge is not used: the button stops 60 points below it, stays
                // in full and counts as not docked.
                if (self->screenFlag_ == 1) {
                    self->setCenter({c.x, kEdgeDistance});
                    self->btnAnimations_ = kNone;
                    self->setStatus(1);
                } else {
                    // In landscape the centre sits on the top edge; alpha and image stay those of
                    // the drag.
                    self->setCenter({c.x, 0});
                }
                break;
            case kRight:
                self->setCenter({self->keyWindowWidth_, c.y});
                self->showDocked(kRight);
                break;
            case kBottom:
                // Bottom docking also keeps the drag's alpha and image.
                self->setCenter({c.x, self->keyWindowHeight_});
                break;
            default:
                break;
        }
    });
}

// The inset puts the image in the half that is still on screen. At the left edge the right half
// shows, so the left inset is 30.
void HOBHelperBtn::showDocked(Direction side) {
    setAlpha(kDockedAlpha);
    if (side == kLeft) {
        setImageEdgeInsets({0, kHalfWidth, 0, 0});
        setImage(VTColor::sdkImageNamed(kLeftImage));
    } else {
        setImageEdgeInsets({0, 0, 0, kHalfWidth});
        setImage(VTColor::sdkImageNamed(kRightImage));
    }
}

void HOBHelperBtn::recordScreenStatus() {
    screenFlag_ = keyWindowHeight_ > keyWindowWidth_ ? 1 : 0;
    moveWhenTouchToChangesStatus();
}

void HOBHelperBtn::moveWhenTouchToChangesStatus() {
    // Exact equality matches the positions that docking sets. For example, a centre x of 0 after a
    // left dock moves to x 60.
    if (status_ != 1) return;
    // A button shown in full never sits with its centre on an edge.
    if (center().x == 0) starMoveToCenter({kEdgeDistance, center().y});
    if (center().x == keyWindowWidth_) starMoveToCenter({keyWindowWidth_ - kEdgeDistance, center().y});
    if (center().y == keyWindowHeight_) starMoveToCenter({center().x, keyWindowHeight_ - kEdgeDistance});
    if (center().y == 0) starMoveToCenter({center().x, kEdgeDistance});
}

void HOBHelperBtn::starMoveToCenter(ui::Point point) {
    const ui::Point c = center();
    // The duration grows with distance: 300 points at 600 points per second take 0.5 s.
    const double duration = std::hypot(point.x - c.x, point.y - c.y) / kMoveSpeed;
    auto self = sharedSelf<HOBHelperBtn>();
    ui::View::animate(duration, [self, point] { self->setCenter(point); });
}

// ---- the user centre

void HOBHelperBtn::doShowHelperVC() {
    auto window = HOBWindowManager::topWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) {
        // Nothing to present on: the button stays, so the player can try again.
        foundation::log(foundation::LogLevel::Error, "channel", "user centre: no screen to present it on");
        return;
    }
    // The button hides before the user centre is presented full screen.
    setHidden(true);
    auto centre = ui::make<VTSuTabBarVC>();
    centre->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    // A weak capture, so the centre's logout block does not keep the button alive.
    centre->setLogoutBlock([weak = weakSelf<HOBHelperBtn>()] {
        if (auto self = weak.lock()) self->logoutFromUserCentre();
    });
    root->presentViewController(centre, true);
}

void HOBHelperBtn::logoutFromUserCentre() {
    // Ends the login session, then reports the logout message and code through the failure block
    // set by the facade, then stops the report.
    logins().end();
    if (FailedBlock_) FailedBlock_(foundation::Value(kLogoutMessage), foundation::Value(kLogoutCode));
    cancelTimer();
}

// ---- the online-time report

void HOBHelperBtn::startTimer() {
    helperLog("开启定时器");
    requestTimer();
}

void HOBHelperBtn::cancelTimer() {
    if (timer_) timer_->cancel();
    timer_.reset();
}

void HOBHelperBtn::requestTimer() {
    namespace dispatch = foundation::dispatch;
    // Any running timer is cancelled first, so two reports never run at once.
    cancelTimer();
    // The ticks count and report on the main thread, where the replies arrive too.
    timer_ = dispatch::TimerSource::create(dispatch::mainQueue());
    // The handler holds its timer weakly and does not keep it alive; the button's timer_ owns it.
    std::weak_ptr<dispatch::TimerSource> fired = timer_;
    // A tick counter shared by all copies of the handler. The first tick, at time 0, raises it to
    // 1; each later tick comes 120 s after the one before and sends one report.
    auto ticks = std::make_shared<int>(0);
    timer_->setEventHandler([fired, ticks] {
        // The first tick comes at once and only counts.
        if (*ticks >= 1) {
            VTLoginAPI::doUploadUserOlineTimeBlock([fired](const foundation::Value&) {
                // The day's play time is used up: no more reports, and the game is locked.
                // The server's message is not shown: the lock has fixed texts. Only a
                // report whose timer still runs locks: a login that ended locks nothing.
                auto timer = fired.lock();
                if (!timer || timer->isCancelled()) return;
                timer->cancel();
                VTGameOverView::lockTopWindow();
            });
        }
        ++*ticks;
    });
    // A start of 0 makes the first tick fire at once.
    timer_->setTimer(0, kReportInterval);
    timer_->resume();
}

}  // namespace channel
