#pragma once
// NimboController: the app's game controller. It creates the engine facade with the
// app's engine settings, puts the engine's root view into the root view controller and a
// window, shows the launch screen with its cycling loading text while the game
// configuration is fetched, registers the host's handlers of the runtime's events,
// starts the game on the configuration's entry URL, and fades the launch screen out when
// the game bridge asks. One controller per process. Main thread only.
#include <functional>
#include <memory>
#include <string>

namespace foundation {
class Timer;
}
namespace nimbo {
class NimboNativeIOS;
}
namespace ui {
class View;
class ViewController;
class Window;
}

namespace app {

class NimboController {
public:
    // Tags of the launch screen's labels.
    static constexpr long kLoadingLabelTag = 100;
    static constexpr long kFailedLabelTag = 101;
    static constexpr double kLoadingTextInterval = 1.0;
    static constexpr double kHideDelay = 0.6;
    static constexpr double kHideDuration = 1.0;
    // Logged when the launch screen's fade has ended and the game shows.
    static constexpr const char* kLaunchScreenGoneLog = "launch screen gone";

    using HideCallback = std::function<void(int code, const std::string& text)>;

    static NimboController& shareInstance();
    // Tests: destroys the engine and forgets the controller; the next shareInstance()
    // makes a new one.
    static void resetShareInstance();

    NimboController();
    ~NimboController();

    // The documents folder.
    static std::string documentRoot();

    // Creates the engine facade, the root view controller and the window (once until
    // destroyNimbo).
    void setupNimbo();
    // Shows the loading launch screen and requests the game configuration; the game
    // starts when it arrives.
    bool start();
    // Shows the failure launch screen.
    bool startFail();
    // Makes and shows the loading launch screen; returns its view.
    std::shared_ptr<ui::View> createLaunchScreen();
    // Fades the launch screen out (0.6 s, then 1.0 s); then logs kLaunchScreenGoneLog and
    // calls the block with 0 and "".
    void hideLaunchScreenView(HideCallback callback);
    void pauseNimbo();
    void resumeNimbo();
    void destroyNimbo();
    // Registers the host's handlers of the runtime's events and "__clipboard".
    void setExternalInterfaces();

    const std::string& preloadPath() const { return preloadPath_; }
    std::shared_ptr<nimbo::NimboNativeIOS> nimboNative() const { return nimboNative_; }
    std::shared_ptr<ui::ViewController> viewController() const { return viewController_; }
    void setViewController(std::shared_ptr<ui::ViewController> controller) { viewController_ = std::move(controller); }
    std::shared_ptr<ui::ViewController> launchScreen() const { return launchScreen_; }
    void setLaunchScreen(std::shared_ptr<ui::ViewController> screen) { launchScreen_ = std::move(screen); }
    int timerLoop() const { return timerLoop_; }
    void setTimerLoop(int loop) { timerLoop_ = loop; }
    std::shared_ptr<foundation::Timer> launchTimer() const { return launchTimer_; }
    void setLaunchTimer(std::shared_ptr<foundation::Timer> timer) { launchTimer_ = std::move(timer); }
    std::shared_ptr<ui::Window> window() const { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }

private:
    std::shared_ptr<ui::ViewController> instantiateLaunchScreen();
    // Removes the launch screen's view and stops its loading text.
    void removeLaunchScreen();
    void showOnTop(const std::shared_ptr<ui::ViewController>& screen);

    std::string preloadPath_;
    int timerLoop_ = 1;
    std::shared_ptr<nimbo::NimboNativeIOS> nimboNative_;
    std::shared_ptr<ui::ViewController> viewController_;
    std::shared_ptr<ui::ViewController> launchScreen_;
    std::shared_ptr<foundation::Timer> launchTimer_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
