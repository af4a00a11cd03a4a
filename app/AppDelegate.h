#pragma once
// AppDelegate: the application delegate. At launch it starts the network-permission
// monitor with its alert, holds the main thread for the launch wait, and hands every
// lifecycle callback to the game bridge. The game starts at the first report of an
// accessible network; a cancelled permission alert shows the failure screen (once). The
// game restarts whenever the bridge fires "EventDidFinishLaunch" (after an SDK logout).
#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"

namespace ui {
class Window;
}

namespace app {

class AppDelegate : public ui::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    // Seconds the main thread is held at launch while the launch screen shows.
    static constexpr double kLaunchWait = 3.0;
    static constexpr const char* kRestartEvent = "EventDidFinishLaunch";

    AppDelegate() = default;
    ~AppDelegate() override;

    bool applicationDidFinishLaunchingWithOptions(ui::Application& app, const foundation::Value& options) override;
    void applicationWillResignActive(ui::Application& app) override {}
    void applicationDidEnterBackground(ui::Application& app) override;
    void applicationWillEnterForeground(ui::Application& app) override;
    void applicationDidBecomeActive(ui::Application& app) override;
    void applicationWillTerminate(ui::Application& app) override {}
    bool applicationOpenURLOptions(ui::Application& app, const std::string& url,
                                   const foundation::Value& options) override;
    std::shared_ptr<ui::Window> window() const override { return window_; }

    void networkChanged(const foundation::Notification& notification);
    bool startGame();
    bool restartGame();
    bool startGameFailed();

    bool isPlatformInited() const { return isPlatformInited_; }
    bool isPlatformFailed() const { return isPlatformFailed_; }

private:
    bool isPlatformInited_ = false;
    bool isPlatformFailed_ = false;
    std::shared_ptr<ui::Window> window_;
    foundation::ObserverToken networkObserver_ = 0;
};

// Holds the calling (main) thread for the seconds of the platform clock without running
// the run loop: a real sleep, or on the manual clock a move of its time.
void sleepForTimeInterval(double seconds);

}  // namespace app
