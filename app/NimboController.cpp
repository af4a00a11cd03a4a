/*
 * Drives the game's start on the main thread: setupNimbo builds the engine facade, the root view
 * controller and the window; start shows the loading launch screen and asks the platform bridge
 * for the game info, whose answer registers the runtime handlers and starts the game; startFail
 * puts up the failure screen; hideLaunchScreenView fades whichever launch screen is up. Each
 * launch screen is added over the root controller's view, and its timer and the callbacks reach
 * this controller only while the weak pointers to alive_ have not expired.
 */
#include "app/NimboController.h"

#include "app/JSON.h"
#include "app/NimboNativeIOS.h"
#include "app/Platform.h"
#include "app/SceneDescription.h"
#include "app/ViewController.h"
#include "platform/device/Pasteboard.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "app/Utils.h"

namespace app {

namespace {

constexpr const char* kStoryboard = "LaunchScreen";

// A function-local static, so the controller is made lazily by shareInstance and
// resetShareInstance can clear it; the unique_ptr owns it for the process.
std::unique_ptr<NimboController>& sharedController() {
    static std::unique_ptr<NimboController> controller;
    return controller;
}

void appLog(const std::string& text) { foundation::log(foundation::LogLevel::Info, "app", text); }

std::string localized(const std::string& key) { return foundation::Bundle::mainBundle().localizedString(key, ""); }

}  // namespace

NimboController& NimboController::shareInstance() {
    auto& controller = sharedController();
    if (!controller) controller = std::make_unique<NimboController>();
    return *controller;
}

void NimboController::resetShareInstance() {
    auto& controller = sharedController();
    if (!controller) return;
    // The engine goes first and the launch screen with its timer next, so no view or ticking text
    // outlives the controller that reset drops.
    controller->destroyNimbo();
    controller->removeLaunchScreen();
    controller.reset();
}

// The preload path is fixed here and copied into the engine config by setupNimbo.
NimboController::NimboController() : preloadPath_(documentRoot() + "/game/") {}

// The callbacks hold weak pointers to alive_, which expire once this controller is destroyed, so a
// late timer tick, game-info answer or fade end returns without touching it.
NimboController::~NimboController() {
    *alive_ = false;
    if (launchTimer_) launchTimer_->invalidate();
}

std::string NimboController::documentRoot() { return foundation::AppHome::documents(); }

void NimboController::setupNimbo() {
    // A second call only logs; destroyNimbo clears nimboNative_, which lets setup run again.
    if (nimboNative_) {
        appLog("nimbo init twice");
        return;
    }
    nimboNative_ = std::make_shared<nimbo::NimboNativeIOS>();
    nimbo::NimboNativeConfig& config = nimboNative_->config();
    config.showFPS = false;
    config.fpsLogTime = 30;
    config.disableNativeRender = false;
    config.clearCache = false;
    config.loadingTimeout = 0;
    config.preloadPath = preloadPath_;
    config.useCutout = true;

    Platform::shareInstance()->setNimboNative(nimboNative_);

    auto controller = ViewController::initWithEAGLView(nimboNative_->createEAGLView());
    if (!nimboNative_->initWithViewController(controller)) {
        appLog("nimbo initWithViewController failed");
        return;
    }
    // The window is made once and kept across later setups; only its root controller changes.
    if (!window_) {
        window_ = ui::make<ui::Window>(ui::Screen::main().bounds());
        window_->setBackgroundColor(ui::Color::black());
    }
    window_->setRootViewController(controller);
    viewController_ = controller;
    window_->makeKeyAndVisible();
}

bool NimboController::start() {
    createLaunchScreen();
    std::weak_ptr<bool> alive = alive_;
    // Both arguments are ignored; the game starts only if the controller lives and the facade
    // still exists when the answer comes.
    Platform::shareInstance()->requestGameInfo([this, alive](int, const std::string&) {
        if (alive.expired()) return;
        auto bridge = Platform::shareInstance();
        std::string url = bridge->getGameRunnerUrl();
        appLog("runGame gameUrl startGame:" + url);
        // Handlers go in before startGame so they are in place when the game runs.
        setExternalInterfaces();
        bridge->nimboExtendEvent();
        if (nimboNative_) nimboNative_->startGame(url);
    });
    return true;
}

std::shared_ptr<ui::ViewController> NimboController::instantiateLaunchScreen() {
    SceneDescription::registerStoryboard(kStoryboard, foundation::Bundle::mainBundle());
    // A null result means no description was found, and the fallback below is built instead.
    auto screen = ui::SceneRegistry::shared().instantiateViewController(kStoryboard, kStoryboard);
    if (!screen) {
        // Without its description the launch screen is a plain black view with its labels.
        screen = ui::make<ui::ViewController>();
        auto view = ui::make<ui::View>(ui::Screen::main().bounds());
        view->setBackgroundColor(ui::Color::black());
        // The fallback carries both tagged labels, hidden, so createLaunchScreen and startFail
        // find them by tag as in a described screen.
        for (long tag : {kLoadingLabelTag, kFailedLabelTag}) {
            auto label = ui::make<ui::Label>();
            label->setTag(tag);
            label->setHidden(true);
            view->addSubview(label);
        }
        screen->setView(view);
    }
    return screen;
}

void NimboController::removeLaunchScreen() {
    if (launchScreen_ && launchScreen_->isViewLoaded()) launchScreen_->view()->removeFromSuperview();
    launchScreen_.reset();
    if (launchTimer_) {
        launchTimer_->invalidate();
        launchTimer_.reset();
    }
}

void NimboController::showOnTop(const std::shared_ptr<ui::ViewController>& screen) {
    // Before setupNimbo there is no root view, so the launch screen exists but is not shown;
    // otherwise it is sized to the root bounds and added last, above the engine view.
    if (!viewController_) return;
    ui::ViewPtr root = viewController_->view();
    ui::ViewPtr view = screen->view();
    view->setFrame(root->bounds());
    root->addSubview(view);
}

std::shared_ptr<ui::View> NimboController::createLaunchScreen() {
    // A screen shown before (loading or failure) goes, and so does its loading text: a
    // restart during the fade must not leave the old text cycling.
    removeLaunchScreen();
    launchScreen_ = instantiateLaunchScreen();

    // Held weakly, so the repeating timer does not keep the label of a removed screen alive.
    std::weak_ptr<ui::Label> label;
    if (auto found = std::dynamic_pointer_cast<ui::Label>(launchScreen_->view()->viewWithTag(kLoadingLabelTag))) {
        label = found;
        found->setHidden(false);
    }
    // Starting at 3 the ticks show loadingstr3, loadingstr1, loadingstr2, loadingstr3 and so on,
    // since 4 wraps back to 1.
    timerLoop_ = 3;
    std::weak_ptr<bool> alive = alive_;
    launchTimer_ = foundation::Timer::scheduledTimer(kLoadingTextInterval, true, [this, alive, label](foundation::Timer&) {
        if (alive.expired()) return;
        if (auto loading = label.lock()) loading->setText(localized("loadingstr" + std::to_string(timerLoop_)));
        if (++timerLoop_ > 3) timerLoop_ = 1;
    });
    showOnTop(launchScreen_);
    return launchScreen_->view();
}

bool NimboController::startFail() {
    // The failure screen takes the place of a loading screen that is still up, so a later
    // fade-out (when the game logs in) leaves nothing over the game.
    removeLaunchScreen();
    launchScreen_ = instantiateLaunchScreen();
    // Only the failure text shows here; no timer is started, so the loading text does not cycle.
    if (auto failed = std::dynamic_pointer_cast<ui::Label>(launchScreen_->view()->viewWithTag(kFailedLabelTag))) {
        failed->setHidden(false);
        failed->setText(localized("failedstr"));
    }
    showOnTop(launchScreen_);
    return true;
}

void NimboController::hideLaunchScreenView(HideCallback callback) {
    // With no launch screen the callback runs at once with 0 and "".
    if (!launchScreen_) {
        if (callback) callback(0, "");
        return;
    }
    // The fade acts on the screen shown now: a restart during the fade brings a new
    // screen and timer, which stay.
    auto screen = launchScreen_;
    auto timer = launchTimer_;
    std::weak_ptr<bool> alive = alive_;
    Utils::hideViewAnimation(screen->view(), kHideDelay, kHideDuration,
                             [this, alive, screen, timer, callback](int, const std::string*) {
                                 // The screen and timer are held strongly, so they are removed and
                                 // stopped even if the controller is gone.
                                 screen->view()->removeFromSuperview();
                                 appLog(kLaunchScreenGoneLog);
                                 if (timer) timer->invalidate();
                                 if (!alive.expired()) {
                                     // Members are cleared only if still the ones faded, so a
                                     // screen made by a restart during the fade stays.
                                     if (launchTimer_ == timer) launchTimer_.reset();
                                     if (launchScreen_ == screen) launchScreen_.reset();
                                 }
                                 if (callback) callback(0, "");
                             });
}

void NimboController::pauseNimbo() {
    if (nimboNative_) nimboNative_->pause();
}

void NimboController::resumeNimbo() {
    if (nimboNative_) nimboNative_->resume();
}

void NimboController::destroyNimbo() {
    if (nimboNative_) {
        nimboNative_->destroy();
        nimboNative_.reset();
    }
    if (viewController_)
        viewController_->dismissViewControllerAnimated(false, [] { appLog("destroy controller"); });
}

void NimboController::setExternalInterfaces() {
    if (!nimboNative_) return;
    nimboNative_->setExternalInterface("@onJSError", [](const std::string& message) { appLog("onJSError:" + message); });
    // A message that does not parse logs the parser's error text; otherwise its "error" field is
    // logged.
    nimboNative_->setExternalInterface("@onError", [](const std::string& message) {
        std::string error;
        foundation::Value value = JSON::parse(message, &error);
        if (value.isNil()) {
            appLog("onError message failed code:3840, des: " + error);
            return;
        }
        appLog("Native get onError message: " + value["error"].description());
    });
    nimboNative_->setExternalInterface("@onState", [](const std::string& message) {
        // No error string is asked for, so a failed parse logs no reason.
        foundation::Value value = JSON::parse(message, nullptr);
        if (value.isNil()) {
            appLog("onState message failed to analyze");
            return;
        }
        appLog("nimbo onState:Native get onState message: " + value["state"].description());
    });
    // The text is copied to the pasteboard and the game is answered on "__clipboard_rs" with code
    // 0; the integer argument is unused.
    Platform::shareInstance()->addNimboEvent("__clipboard", [](int, const std::string& text) {
        device::Pasteboard::general().setString(text);
        Platform::shareInstance()->runNimboEvent("__clipboard_rs", "{\"code\":0}");
    });
}

}  // namespace app
