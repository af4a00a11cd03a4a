/*
 * Wraps the runtime's player singleton as the host's engine facade. initWithViewController finds
 * or makes a window for the controller and hands the controller to the player; startGame turns
 * stored string options and the config into one option map and starts the player once. Pause,
 * resume and calls into the game act only after that start, and destroy drops the player, after
 * which the checks on player_ make the remaining methods do nothing.
 */
#include "app/NimboNativeIOS.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "runtime/services/net/Reachability.h"

namespace nimbo {

NimboNativeIOS::NimboNativeIOS() { player_ = NimboNativePlayer_ios::getInstance(); }

NimboNativeIOS::~NimboNativeIOS() = default;

std::shared_ptr<ui::View> NimboNativeIOS::createEAGLView() {
    return player_ ? player_->createNativeView(config_.useCutout) : nullptr;
}

bool NimboNativeIOS::initWithViewController(const std::shared_ptr<ui::ViewController>& controller) {
    // The window is the controller's own if its view is loaded and in one, else the app's first
    // window, else a new one.
    std::shared_ptr<ui::Window> window;
    if (controller && controller->isViewLoaded()) {
        if (ui::Window* own = controller->view()->window())
            window = std::static_pointer_cast<ui::Window>(own->shared_from_this());
    }
    if (!window) {
        auto windows = ui::Application::shared().windows();
        if (!windows.empty()) window = windows.front();
    }
    if (!window) {
        // The new window is fully transparent and kept in window_ so it stays alive with the
        // facade.
        window_ = ui::make<ui::Window>(ui::Screen::main().bounds());
        window_->setBackgroundColor(ui::Color::white(0, 0));
        window_->setRootViewController(controller);
        window_->makeKeyAndVisible();
    } else {
        // An existing window keeps a root controller it already has; the controller is only set
        // where none is.
        if (!window->rootViewController()) window->setRootViewController(controller);
        if (!window->isKeyWindow()) window->makeKeyAndVisible();
    }
    // The status bar is hidden on every path.
    ui::Application::shared().setStatusBarHidden(true);
    viewController_ = controller;
    if (player_) player_->initWithViewController(controller);
    return true;
}

std::string NimboNativeIOS::getRuntimeVersion() { return NimboNativePlayer_ios::getRuntimeVersion(0); }

// String options are only stored; startGame copies them, so options set after the start do not
// reach the player.
void NimboNativeIOS::setOption(const std::string& key, const std::string& value) { options_[key] = value; }

void NimboNativeIOS::setOption(const std::string& key, const std::shared_ptr<ui::View>& view) {
    if (!player_) return;
    if (key == "jsConsole.view") {
        player_->setJSConsoleView(view);
    } else if (key == "view.childView") {
        // Other keys are ignored, as is a null child view.
        if (view) player_->addChildView(view);
    }
}

void NimboNativeIOS::startGame(const std::string& url) {
    // gameStarted_ makes this run once per facade.
    if (gameStarted_ || !player_) return;
    std::map<std::string, std::string> options = options_;
    // Keys set below replace stored options of the same name in the copy, leaving options_ as it
    // was.
    options["Entry"] = url;
    options["fps.logTime"] = std::to_string(config_.fpsLogTime);
    options["nativeRender"] = config_.disableNativeRender ? "NO" : "YES";
    options["nativeGLBatch"] = config_.enableGLBatch ? "YES" : "NO";
    // Seconds become milliseconds: a timeout of 5 gives "5000".
    options["loadingTimeout"] = std::to_string(config_.loadingTimeout * 1000);
    options["preloadPath"] = config_.preloadPath;
    options["transparent"] = config_.transparentGameView ? "1" : "0";
    player_->addOptions(options);
    if (config_.clearCache) NimboNativePlayer_ios::cleanGameCache();
    player_->start();
    player_->setFPSBoardEnable(config_.showFPS);
    player_->startMainLoop();
    gameStarted_ = true;
}

void NimboNativeIOS::pause() {
    if (gameStarted_ && player_) player_->pause();
}

void NimboNativeIOS::resume() {
    if (gameStarted_ && player_) player_->resume();
}

void NimboNativeIOS::setExternalInterface(const std::string& name, InterfaceCallback callback) {
    if (player_) player_->setRuntimeInterface(name, std::move(callback));
}

void NimboNativeIOS::callExternalInterface(const std::string& name, const std::string& value) {
    if (gameStarted_ && player_) player_->callNimboInterface(name, value);
}

void NimboNativeIOS::setFPSBoardEnable(bool enabled) {
    if (player_) player_->setFPSBoardEnable(true);
}

std::string NimboNativeIOS::getNetworkState() const { return player_ ? player_->getNetworkStatus() : std::string(); }

void NimboNativeIOS::setNetworkStatusChangeCallback(NetworkStatusCallback callback) {
    networkStatusCallback_ = std::move(callback);
    std::weak_ptr<NimboNativeIOS> weak = weak_from_this();
    // Holds the facade weakly, so the callback does not keep it alive; if the facade is not owned
    // by a shared_ptr the weak pointer is empty and the callback does nothing.
    Reachability::setStatusCallback([weak](int) {
        auto self = weak.lock();
        if (self && self->networkStatusCallback_) self->networkStatusCallback_(self->getNetworkState());
    });
}

void NimboNativeIOS::destroy() {
    if (!player_) return;
    player_->destroy();
    player_ = nullptr;
}

}  // namespace nimbo
