/*
 * Runs the game on iOS as a single player object that owns the runtime, the root view with its GL
 * view, the UI overlay of platform screens and the render ticker. Every piece of GL work is
 * bracketed by enterEAGLContext and exitEAGLContext. The lifecycle goes createRuntime, start, then
 * startMainLoop; reload swaps in a fresh runtime, and destroy tears everything down and deletes
 * the object. Each ticker frame calls update, which begins a frame, ticks the runtime and then
 * either swaps the game's new picture or shows the last one again under changed screens. Between
 * frames, a run-loop timer runs game timers as they come due, and update reschedules it.
 */
#include "runtime/ios/NimboNativePlayer_ios.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/context/input/Sensors.h"
#include "runtime/context/input/TouchSystem.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/tasks/ExternalInterface.h"
#include "runtime/core/tasks/ScreenGLContext.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/image/ImageCache.h"
#include "runtime/ios/EAGLContextScope.h"
#include "runtime/ios/FPSBoardIos.h"
#include "runtime/ios/MemoryUsageInfo.h"
#include "runtime/ios/NimboAlertPresenter.h"
#include "runtime/ios/NimboEAGLView.h"
#include "runtime/ios/NimboRTRootView.h"
#include "runtime/ios/NimboRenderTicker.h"
#include "runtime/ios/NimboUIOverlay.h"
#include "runtime/services/net/Reachability.h"

namespace nimbo {

namespace {

// The single instance: getInstance creates it on first use, and the destructor and destroy clear
// it only when it still points at them.
NimboNativePlayer_ios* g_player = nullptr;

constexpr const char* kConsoleNotification = "NimboJSConsoleEvent";

// Gives an empty string when the info dictionary has no such key.
std::string infoText(const char* key) {
    foundation::Value value = foundation::Bundle::mainBundle().objectForInfoDictionaryKey(key);
    return value.isNothing() ? std::string() : value.stringValue();
}

}  // namespace

NimboNativePlayer_ios* NimboNativePlayer_ios::getInstance() {
    if (!g_player) g_player = new NimboNativePlayer_ios();
    return g_player;
}

// Unlike getInstance, this never creates a player and may return null.
NimboNativePlayer_ios* NimboNativePlayer_ios::existingInstance() { return g_player; }

NimboNativePlayer_ios::NimboNativePlayer_ios() {
    networkStateListener_ = std::make_shared<NetworkStateListener>();
    networkStateListener_->attach();
    eaglContextScope_ = std::make_unique<EAGLContextScope>();
    // The runtime is built inside the context scope, as all its GL work is, and before the views
    // so the GL view can be given it at once.
    enterEAGLContext();
    createRuntime();
    exitEAGLContext();

    rtRootView_ = ui::make<NimboRTRootView>();
    eaglView_ = rtRootView_->getGLView();
    eaglLayer_ = eaglView_->eaglLayer();
    eaglView_->setCtx(runtime_.get());
    // The overlay takes the scale factor now, and updateScreens refreshes it on every frame.
    uiOverlay_ = std::make_shared<NimboUIOverlay>(eaglView_->contentScaleFactor());
    uiOverlay_->renderer().setSurfaceView(eaglView_);
    // The screens go over every picture presented into the GL view's layer.
    eaglLayer_->setOverlay(uiOverlay_);
    // The game's alerts show over the player's view controller.
    setAlertPresenter(std::make_shared<NimboAlertPresenter>(this));
}

std::string NimboNativePlayer_ios::getNetworkStatus() const {
    if (!networkStateListener_) return std::string();
    return Reachability::statusName(Reachability::currentStatus());
}

// The due-timers timer is cancelled first so that its callback cannot run on a deleted player. The
// view is detached before the runtime goes, and the overlay's GL objects are released while the
// runtime's context still exists.
NimboNativePlayer_ios::~NimboNativePlayer_ios() {
    if (dueTimersTimer_) foundation::RunLoop::main().cancelTimer(dueTimersTimer_);
    dismissAlerts();
    setAlertPresenter(nullptr);
    if (observingBackground_) foundation::NotificationCenter::defaultCenter().removeObserver(this);
    renderTicker_.reset();
    if (eaglView_) eaglView_->setCtx(nullptr);
    if (runtime_) {
        enterEAGLContext();
        releaseUIOverlay();
        runtime_.reset();
        exitEAGLContext();
    }
    if (g_player == this) g_player = nullptr;
}

void NimboNativePlayer_ios::createRuntime() {
    runtime_ = std::make_unique<iOSNativeContext>();
    runtime_->player = this;
}

// Each call returns the same root view; only the notch setting changes.
std::shared_ptr<ui::View> NimboNativePlayer_ios::createNativeView(bool useCutout) {
    useCutout_ = useCutout;
    rtRootView_->setNotch(useCutout);
    return rtRootView_;
}

// Hands out the root view's container rather than the root view itself.
std::shared_ptr<ui::View> NimboNativePlayer_ios::rootView() const { return rtRootView_->containerView(); }

void NimboNativePlayer_ios::addChildView(const std::shared_ptr<ui::View>& view) { rtRootView_->addChildView(view); }

void NimboNativePlayer_ios::offsetForKeyBoard(double y) { rtRootView_->offsetForKeyBoard(y); }

void NimboNativePlayer_ios::setFPSBoardEnable(bool enabled) {
    fpsBoardEnabled_ = enabled;
    rtRootView_->setFPSBoardEnable(enabled);
}

// Does nothing until a console view is set; the log is posted with that view as the notification's
// object.
void NimboNativePlayer_ios::addJSConsoleLog(const std::string& text) {
    if (!jsConsoleView_) return;
    foundation::NotificationCenter::defaultCenter().post(
        kConsoleNotification, jsConsoleView_.get(), foundation::Value::dictionary({{"op", "addLog"}, {"value", text}}));
}

void NimboNativePlayer_ios::addOptions(const std::map<std::string, std::string>& options) {
    for (const auto& [key, value] : options) RuntimeOptions::set(key, value);
}

// Forces layout now rather than at the next pass, so the GL view rebuilds its renderbuffers from
// the layer straight away.
void NimboNativePlayer_ios::layoutView() {
    eaglView_->setNeedsLayout();
    eaglView_->layoutIfNeeded();
}

// The window's root controller takes precedence; otherwise the stored weak controller is used,
// which may have expired and give null.
std::shared_ptr<ui::ViewController> NimboNativePlayer_ios::getViewController() const {
    if (ui::Window* window = eaglView_ ? eaglView_->window() : nullptr) {
        if (auto controller = window->rootViewController()) return controller;
    }
    return viewController_.lock();
}

double NimboNativePlayer_ios::getContentScaleFactor() const { return eaglView_->contentScaleFactor(); }

void NimboNativePlayer_ios::start() {
    // The flag stops repeated starts, such as one per reload, from adding the background observer
    // twice.
    if (!observingBackground_) {
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, ui::ApplicationDidEnterBackgroundNotification, nullptr,
            [this](const foundation::Notification&) { onDidEnterBackground(); });
        observingBackground_ = true;
    }
    memoryUsageInfo_ = std::make_unique<MemoryUsageInfo>();
    clearScreenBuffer_ = true;

    RuntimeOptions::set("app.name", infoText("CFBundleName"));
    RuntimeOptions::set("app.id", infoText("CFBundleIdentifier"));
    RuntimeOptions::set("app.verName", infoText("CFBundleShortVersionString"));
    RuntimeOptions::set("app.verCode", infoText("CFBundleVersion"));

    enterEAGLContext();
    runtime_->setupRuntimeStorage(foundation::AppHome::caches());
    eaglView_->setCtx(runtime_.get());
    runtime_->init();

    float ratio = static_cast<float>(getContentScaleFactor());
    ui::Rect viewFrame = eaglView_->frame();
    // Sizes are cut to whole points before scaling: a 375.5 by 667 frame at scale 3 gives a view
    // of 375 by 667 and a drawable of 1125 by 2001.
    int width = static_cast<int>(viewFrame.size.width);
    int height = static_cast<int>(viewFrame.size.height);
    CanvasLayout::setViewSize(width, height);
    CanvasLayout::setDevicePixelRatio(ratio);
    CanvasLayout::setDrawableSize(static_cast<int>(width * ratio), static_cast<int>(height * ratio));
    // The new runtime's context gets its renderbuffers before any script can draw.
    layoutView();

    runtime_->startScripts();
    if (RuntimeOptions::getBool("jsConsole", false) && jsConsoleView_) rtRootView_->jsConsoleCreateButton(jsConsoleView_);
    if (RuntimeOptions::getInt("transparent", 0) == 1) eaglView_->setBackgroundColor(ui::Color::clear());
    exitEAGLContext();
}

// Unlike resume, this enters the context even when there is no runtime.
void NimboNativePlayer_ios::pause() {
    enterEAGLContext();
    if (runtime_) {
        runtime_->pause();
        if (runtime_->sensors) runtime_->sensors->pause();
    }
    exitEAGLContext();
}

void NimboNativePlayer_ios::resume() {
    if (!runtime_) return;
    enterEAGLContext();
    runtime_->resume();
    if (runtime_->sensors) runtime_->sensors->resume();
    exitEAGLContext();
}

void NimboNativePlayer_ios::stop(bool clearOptions) {
    enterEAGLContext();
    // Detached first, so no touch or resize reaches a runtime that is stopping.
    eaglView_->setCtx(nullptr);
    if (runtime_) runtime_->stop(clearOptions);
    exitEAGLContext();
}

void NimboNativePlayer_ios::update() {
    if (!runtime_) return;
    enterEAGLContext();
    iOSNativeContext* runtime = runtime_.get();
    ScreenGLContext* context = runtime->glContext.get();
    // A stopped runtime or one without a GL context skips the frame entirely, including the timer
    // rescheduling at the end.
    if (!runtime->running || !context) {
        exitEAGLContext();
        return;
    }
    context->beginFrame(clearScreenBuffer_, static_cast<bool>(runtime->frameCallback));
    // The screen is cleared only in the first frame begun after a present, because a present sets
    // the flag again.
    clearScreenBuffer_ = false;
    // What timers drew since the frame began early is this frame's drawing too.
    if (frameBegun_ && drewEarly_) context->setDrawn(true);
    frameBegun_ = drewEarly_ = false;

    runtime->tickCounter.tick(TimeValue::now());
    TimeValue delta = runtime->tickCounter.delta();
    // For example, a delta of 0 s and 16667 µs gives 0.016667 s.
    runtime->frameDelta = static_cast<double>(delta.seconds) + static_cast<double>(delta.microseconds) * 1e-6;

    bool produced = runtime->tick(static_cast<float>(runtime->frameDelta));
    // The platform's screens go over every presented picture; a change of theirs is shown
    // even in a frame the game did not draw, over the game's last picture, and so is a
    // frame the screen asked for (a screenshot of a still game). An empty tree costs nothing.
    bool screensChanged = updateScreens();
    // The tick may have ended the runtime's GL work; the context is still the runtime's.
    if (produced && runtime->glContext) {
        clearScreenBuffer_ = true;
        runtime->presentCounter.tick(TimeValue::now());
        runtime->glContext->swapBuffers();
        // Once shown, a running game's picture is no longer news: without an animation frame
        // (a game that draws from timers or events) the next frame is presented only when it
        // draws, so the screen keeps this picture, as a browser's does, rather than a cleared
        // one in the frames between a timer's ticks.
        if (runtime->state() == NativeContext::Running) runtime->glContext->setDrawn(false);
        sweepLiveList();
    } else if ((screensChanged || frameOwed()) && runtime->glContext) {
        runtime->glContext->presentLastFrame();
    }

    // The memory check runs every frame and passes the result to the image cache, so a return to
    // normal memory is passed on as well.
    bool low = memoryUsageInfo_ && memoryUsageInfo_->lowMemory();
    if (low) Log::print(Log::Warning, "getMemoryWarning");
    if (runtime->imageCache) runtime->imageCache->setLowMemory(low);
    exitEAGLContext();
    // Runs outside the context so the next due timer reflects whatever this tick scheduled.
    scheduleDueTimers();
}

void NimboNativePlayer_ios::runDueTimers() {
    // The timer has fired, so its handle is cleared. An early return below does not reschedule,
    // and the next update does that instead.
    dueTimersTimer_ = 0;
    iOSNativeContext* runtime = runtime_.get();
    if (!timersRunBetweenFrames() || runtime->reloadRequested) return;
    // Only when one is due: the frame loop may have run it already.
    if (runtime->nextTimerDue() <= runtime->performance.now()) {
        enterEAGLContext();
        ScreenGLContext* context = runtime->glContext.get();
        if (!frameBegun_) {
            // The frame begins as it would in the next display-link tick (after a presented
            // frame, the screen is cleared for the new picture; the game's framebuffer is bound
            // again), so that the timers' drawing lasts into it.
            context->beginFrame(clearScreenBuffer_, static_cast<bool>(runtime->frameCallback));
            clearScreenBuffer_ = false;
            frameBegun_ = true;
        }
        bool drawnBefore = context->drawn();
        runtime->tickTimers();
        // The runtime is compared again because timers may have replaced it. drewEarly_ is set
        // only when this run turned the context from undrawn to drawn.
        if (runtime_.get() == runtime && runtime->glContext && runtime->glContext->drawn() && !drawnBefore)
            drewEarly_ = true;
        exitEAGLContext();
    }
    scheduleDueTimers();
}

bool NimboNativePlayer_ios::timersRunBetweenFrames() const {
    return framesRunning() && renderTicker_->isAppActive();
}

void NimboNativePlayer_ios::scheduleDueTimers() {
    foundation::RunLoop& loop = foundation::RunLoop::main();
    iOSNativeContext* runtime = runtime_.get();
    // Infinity means no timer is scheduled at all while frames are stopped or the app is inactive.
    double due = timersRunBetweenFrames() ? runtime->nextTimerDue() : std::numeric_limits<double>::infinity();
    if (dueTimersTimer_) loop.cancelTimer(dueTimersTimer_);
    dueTimersTimer_ = 0;
    if (!std::isfinite(due)) return;
    // A microsecond late rather than a rounding early: at the fire time the timer is due.
    double fireTime = foundation::now() + std::max(0.0, due - runtime->performance.now()) / 1000.0 + 1e-6;
    dueTimersTimer_ = loop.addTimer(fireTime, 0, [this] { runDueTimers(); });
}

// Returns whether the overlay's screens changed, after matching their scale to the GL view or else
// to the main screen.
bool NimboNativePlayer_ios::updateScreens() {
    if (!uiOverlay_) return false;
    uiOverlay_->renderer().setScale(eaglView_ ? eaglView_->contentScaleFactor() : ui::Screen::main().scale());
    return uiOverlay_->update();
}

// The drawable is ready when the renderbuffers match the layer's pixel size. It is false when
// there is no runtime context or it is not a GLContextIOS.
bool NimboNativePlayer_ios::drawableReady() const {
    auto* context = runtime_ && runtime_->glContext ? dynamic_cast<GLContextIOS*>(runtime_->glContext->context()) : nullptr;
    return context && context->renderbufferWidth() == eaglLayer_->pixelWidth() &&
           context->renderbufferHeight() == eaglLayer_->pixelHeight();
}

bool NimboNativePlayer_ios::frameOwed() const {
    auto sink = eaglLayer_ ? eaglLayer_->frameSink() : nullptr;
    return sink && sink->wantsFrame();
}

bool NimboNativePlayer_ios::framesRunning() const {
    return runtime_ && runtime_->running && runtime_->glContext && renderTicker_ && renderTicker_->isRunning();
}

// Returns whether a frame was presented; force presents even when no screen changed and no frame
// is owed.
bool NimboNativePlayer_ios::presentScreens(bool force) {
    if (!runtime_ || !runtime_->glContext) return false;
    enterEAGLContext();
    bool changed = updateScreens();
    bool presented = false;
    if (changed || force || frameOwed()) {
        // The GL view gets its renderbuffers at its layout; a screen shown before the game
        // starts (before the view is in a window to be laid out) may come first.
        if (!drawableReady()) layoutView();
        runtime_->glContext->presentLastFrame();
        presented = true;
    }
    exitEAGLContext();
    return presented;
}

// The runtime's context is made current so that the overlay's GL objects are freed in the context
// that made them.
void NimboNativePlayer_ios::releaseUIOverlay() {
    if (!uiOverlay_ || !runtime_ || !runtime_->glContext) return;
    if (GLContext* context = runtime_->glContext->context()) {
        context->makeCurrent();
        uiOverlay_->releaseGL();
    }
}

// The old runtime is stopped without clearing options, and the frame loop is halted before the
// runtime is released. The new one then goes through the same start and main-loop path as the
// first.
void NimboNativePlayer_ios::reload() {
    enterEAGLContext();
    eaglView_->setCtx(nullptr);
    if (runtime_) runtime_->stop(false);
    stopMainLoop();
    if (runtime_) {
        if (runtime_->glContext) runtime_->glContext->swapBuffers();
        releaseUIOverlay();
        runtime_.reset();
    }
    createRuntime();
    start();
    startMainLoop();
    exitEAGLContext();
}

// Ends by deleting the player, so the pointer must not be used after this call. Clearing g_player
// and the timer first leaves the destructor little to undo.
void NimboNativePlayer_ios::destroy() {
    enterEAGLContext();
    ExternalInterface::clearHandlers();
    if (observingBackground_) {
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        observingBackground_ = false;
    }
    if (runtime_) {
        eaglView_->setCtx(nullptr);
        runtime_->stop(true);
        stopMainLoop();
        if (runtime_->glContext) runtime_->glContext->swapBuffers();
        rtRootView_->destroy();
        releaseUIOverlay();
        runtime_.reset();
    }
    FPSBoardIos::destroy();
    if (dueTimersTimer_) foundation::RunLoop::main().cancelTimer(dueTimersTimer_);
    dueTimersTimer_ = 0;
    if (renderTicker_) {
        renderTicker_->stopMainLoop();
        renderTicker_.reset();
    }
    exitEAGLContext();
    if (g_player == this) g_player = nullptr;
    delete this;
}

void NimboNativePlayer_ios::setRuntimeInterface(const std::string& name, std::function<void(const std::string&)> handler) {
    ExternalInterface::registerHandler(name, std::move(handler));
}

void NimboNativePlayer_ios::callNimboInterface(const std::string& name, const std::string& value) {
    ExternalInterface::callJS(name, value, runtime_.get());
}

void NimboNativePlayer_ios::setLogLevel(int level) { Log::setLevel(level); }

// Any error is dropped through the error code instead of being thrown.
void NimboNativePlayer_ios::cleanGameCache() {
    std::error_code ec;
    std::filesystem::remove_all(foundation::AppHome::caches() + "/games", ec);
}

// Touches are cancelled when the app goes to the background, so none is left pressed in the game.
void NimboNativePlayer_ios::onDidEnterBackground() {
    if (!runtime_ || !runtime_->touchSystem) return;
    enterEAGLContext();
    runtime_->touchSystem->cancelAllTouches();
    exitEAGLContext();
}

// The ticker is created on first use, so starting, stopping or setting the interval never finds it
// missing.
NimboRenderTicker* NimboNativePlayer_ios::getDirectorCaller() {
    if (!renderTicker_) renderTicker_ = std::make_unique<NimboRenderTicker>();
    return renderTicker_.get();
}

void NimboNativePlayer_ios::startMainLoop() { getDirectorCaller()->startMainLoop(this); }

void NimboNativePlayer_ios::stopMainLoop() { getDirectorCaller()->stopMainLoop(); }

void NimboNativePlayer_ios::setAnimationInterval(double seconds) { getDirectorCaller()->setAnimationInterval(seconds); }

// Returns the build id for 1 and the runtime version for any other value.
std::string NimboNativePlayer_ios::getRuntimeVersion(int which) {
    return which == 1 ? NativeContext::kBuildId : NativeContext::kRuntimeVersion;
}

void NimboNativePlayer_ios::enterEAGLContext() { eaglContextScope_->enterNativeContext(); }

void NimboNativePlayer_ios::exitEAGLContext() { eaglContextScope_->exitNativeContext(); }

}  // namespace nimbo
