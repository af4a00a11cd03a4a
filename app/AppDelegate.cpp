/*
 * Connects app launch to the network-permission monitor and passes lifecycle callbacks on to the
 * publisher platform. Launch installs the alert presenter, starts monitoring, and registers two
 * things: a cancel block that shows the failure screen, and an observer for state changes. It then
 * blocks for kLaunchWait before handing launch to the platform. The first state change that finds
 * the network accessible sets isPlatformInited_, subscribes restartGame to kRestartEvent and
 * starts the game. Every callback holds only a weak pointer, so the delegate must be owned by a
 * shared_ptr or weak_from_this is empty and the callbacks do nothing.
 */
#include "app/AppDelegate.h"

#include <chrono>
#include <thread>

#include "app/Event.h"
#include "app/NimboController.h"
#include "app/PublisherPlatform.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/net/NetworkPermissionMonitor.h"
#include "platform/ui/Alert.h"

namespace app {

namespace {

using net::NetworkPermissionMonitor;

// Only State::Accessible counts; every other state is treated as no network.
bool networkAccessible() {
    return NetworkPermissionMonitor::shared().currentState() == NetworkPermissionMonitor::State::Accessible;
}

// The monitor's alert as the toolkit's alert: open the settings, or cancel.
void presentPermissionAlert(const NetworkPermissionMonitor::Alert& alert) {
    auto controller = ui::AlertController::create(alert.title, alert.message);
    // Each action copies its std::function; the null check keeps an alert without that handler
    // from throwing bad_function_call on tap.
    controller->addAction({alert.settingsButtonTitle, ui::AlertAction::Style::Default,
                           [open = alert.openSettings](const ui::AlertAction&) {
                               if (open) open();
                           }});
    controller->addAction({alert.cancelButtonTitle, ui::AlertAction::Style::Cancel,
                           [cancel = alert.cancel](const ui::AlertAction&) {
                               if (cancel) cancel();
                           }});
    controller->show();
}

}  // namespace

void sleepForTimeInterval(double seconds) {
    foundation::Clock& clock = foundation::Clock::current();
    // On a ManualClock the wait moves its time forward instead of blocking, so a run on the manual
    // clock spends no real time here.
    if (auto* manual = dynamic_cast<foundation::ManualClock*>(&clock)) {
        manual->setNow(manual->now() + seconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

AppDelegate::~AppDelegate() {
    // A token of 0 means launch never registered the observer.
    if (networkObserver_) foundation::NotificationCenter::defaultCenter().removeObserver(networkObserver_);
    NimboController::shareInstance().destroyNimbo();
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& app, const foundation::Value& options) {
    auto& monitor = NetworkPermissionMonitor::shared();
    monitor.setAlertPresenter(presentPermissionAlert);
    monitor.startMonitoring();
    monitor.setAlertEnabled(true);
    // Captured weakly so a notification or cancel after the delegate is gone is ignored instead of
    // touching a dead object.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    monitor.setCancelBlock([weak] {
        if (auto self = weak.lock()) self->startGameFailed();
    });
    networkObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        NetworkPermissionMonitor::kStateDidChangeNotification, nullptr, [weak](const foundation::Notification& note) {
            if (auto self = weak.lock()) self->networkChanged(note);
        });
    // This blocks the main thread before the platform's own launch runs; the run loop does not
    // turn during the wait.
    sleepForTimeInterval(kLaunchWait);
    return PublisherPlatform::shareInstance()->applicationDidFinishLaunchingWithOptions(app, options);
}

void AppDelegate::networkChanged(const foundation::Notification&) {
    // Guards a one-time start: without it each later notification would add another restart
    // listener and start the game again.
    if (isPlatformInited_) return;
    if (!networkAccessible()) return;
    isPlatformInited_ = true;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    Event::shareInstance().addEventListener(kRestartEvent, [weak](const foundation::Value&) {
        if (auto self = weak.lock()) self->restartGame();
    });
    startGame();
}

bool AppDelegate::startGame() {
    NimboController& controller = NimboController::shareInstance();
    controller.setupNimbo();
    window_ = controller.window();
    return controller.start();
}

// Tears down first so setupNimbo starts from a fresh instance, then follows the normal start path.
bool AppDelegate::restartGame() {
    NimboController::shareInstance().destroyNimbo();
    return startGame();
}

bool AppDelegate::startGameFailed() {
    // A repeated cancel returns true without building the failure screen a second time.
    if (isPlatformFailed_) return true;
    isPlatformFailed_ = true;
    NimboController& controller = NimboController::shareInstance();
    controller.setupNimbo();
    window_ = controller.window();
    return controller.startFail();
}

void AppDelegate::applicationDidEnterBackground(ui::Application& app) {
    PublisherPlatform::shareInstance()->applicationDidEnterBackground(app);
    // Pause and resume apply only after networkChanged started the game; the failure screen from
    // startGameFailed is left alone.
    if (isPlatformInited_) NimboController::shareInstance().pauseNimbo();
}

void AppDelegate::applicationWillEnterForeground(ui::Application& app) {
    PublisherPlatform::shareInstance()->applicationWillEnterForeground(app);
    if (isPlatformInited_) {
        NimboController::shareInstance().resumeNimbo();
    } else if (!networkAccessible()) {
        NetworkPermissionMonitor::shared().showRestrictedAlert();
    }
}

void AppDelegate::applicationDidBecomeActive(ui::Application& app) {
    PublisherPlatform::shareInstance()->applicationDidBecomeActive(app);
}

bool AppDelegate::applicationOpenURLOptions(ui::Application& app, const std::string& url,
                                            const foundation::Value& options) {
    return PublisherPlatform::shareInstance()->applicationOpenURLOptions(app, url, options);
}

}  // namespace app
