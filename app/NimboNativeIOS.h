#pragma once
// NimboNativeIOS: the engine's facade for the host app. It owns the host's engine
// settings, puts the engine's view into the host's view controller and window, turns the
// settings into runtime options when the game starts, and forwards pause, resume, host
// handlers and host messages to the process-wide player. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/NimboNativeConfig.h"

namespace ui {
class View;
class ViewController;
class Window;
}

namespace nimbo {

class NimboNativePlayer_ios;

class NimboNativeIOS : public std::enable_shared_from_this<NimboNativeIOS> {
public:
    using InterfaceCallback = std::function<void(const std::string& message)>;
    using NetworkStatusCallback = std::function<void(const std::string& status)>;

    // Takes the process-wide player.
    NimboNativeIOS();
    ~NimboNativeIOS();
    NimboNativeIOS(const NimboNativeIOS&) = delete;
    NimboNativeIOS& operator=(const NimboNativeIOS&) = delete;

    NimboNativeConfig& config() { return config_; }
    const NimboNativeConfig& config() const { return config_; }

    // The engine's root view.
    std::shared_ptr<ui::View> createEAGLView();
    // Puts the controller into a window (its view's, the application's first, or a new
    // clear one) and hands it to the player.
    bool initWithViewController(const std::shared_ptr<ui::ViewController>& controller);
    std::shared_ptr<ui::ViewController> getRootViewController() const { return viewController_; }
    std::shared_ptr<ui::Window> window() const { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }
    static std::string getRuntimeVersion();

    // An extra runtime option for the start (text), or one of the engine's views:
    // "jsConsole.view" (the on-screen console) and "view.childView" (a view over the game).
    void setOption(const std::string& key, const std::string& value);
    void setOption(const std::string& key, const std::shared_ptr<ui::View>& view);
    const std::map<std::string, std::string>& options() const { return options_; }

    // Starts the game on the entry URL, once.
    void startGame(const std::string& url);
    bool gameStarted() const { return gameStarted_; }
    void pause();
    void resume();
    // A host handler for the game's event (allowed before the start).
    void setExternalInterface(const std::string& name, InterfaceCallback callback);
    // A message to the game (after the start only).
    void callExternalInterface(const std::string& name, const std::string& value);
    void setFPSBoardEnable(bool enabled);
    // "NotReachable", "ReachableViaWWAN", "ReachableViaWiFi", "Error", or "" while the
    // runtime has no network-state listener.
    std::string getNetworkState() const;
    // Called with getNetworkState() when the network state changes.
    void setNetworkStatusChangeCallback(NetworkStatusCallback callback);
    // Stops and destroys the player.
    void destroy();

    NimboNativePlayer_ios* player() const { return player_; }

private:
    NimboNativeConfig config_;
    std::shared_ptr<ui::ViewController> viewController_;
    bool gameStarted_ = false;
    std::map<std::string, std::string> options_;
    NimboNativePlayer_ios* player_ = nullptr;
    std::shared_ptr<ui::Window> window_;
    NetworkStatusCallback networkStatusCallback_;
};

}  // namespace nimbo
