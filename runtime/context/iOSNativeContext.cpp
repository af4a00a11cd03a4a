/*
 * Runtime object for iOS: it creates the screen's GL context at construction, and init turns on
 * debug mode when a marker folder exists in Documents. Before the base init runs, init creates the
 * script engine, the JS serial queue and the text input, so these exist while the systems are
 * created. adjustViewFrame fits the player's view to a turned, centred rectangle, and
 * webSocketQueue hands WebSocket work the runtime's queue.
 */
#include "runtime/context/iOSNativeContext.h"

#include "platform/foundation/AppHome.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "runtime/context/input/Sensors.h"
#include "runtime/context/input/TextInput.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/script/CurrentRuntime.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/tasks/ScreenGLContext.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "runtime/services/files/FileUtils.h"

namespace nimbo {

iOSNativeContext::iOSNativeContext() { glContext = ScreenGLContext::create(); }

iOSNativeContext::~iOSNativeContext() {
    // The sensors and the queue are released here, before the base destructor tears down the rest.
    // The player is not owned, so it is only forgotten.
    sensors.reset();
    jsQueue.reset();
    player = nullptr;
}

bool iOSNativeContext::init() {
    std::string documents = foundation::AppHome::documents();
    // The games folder under Documents becomes the work directory only in debug mode.
    if (FileUtils::shared().isDirectoryExist(documents + "/" + kDebugMarkerFolder)) {
        debug = true;
        Log::setLevel(Log::Debug);
        std::string games = documents + "/games";
        // The debug work directory is made here, so the cache and logs have a place.
        FileUtils::shared().createDirectory(games);
        FileUtils::shared().setWorkDirectory(games);
        Log::print(Log::Warning, "debug mode : true");
    }
    scriptEngine = std::make_unique<ScriptEngine>(this);
    jsQueue = foundation::dispatch::createSerialQueue(kJsQueueLabel);
    textInputObject = ObjectRef<TextInput>::adopt(new TextInput(this));
    NativeContext::init();
    sensors = std::make_unique<Sensors>();
    return true;
}

iOSNativeContext::Rect iOSNativeContext::turnedViewFrame(double w, double h) {
    // The result keeps the screen's aspect turned by 90 degrees. For example, on a 390x844 screen
    // the height is 390*390/844 ≈ 180.2 and y ≈ 331.9, so the rectangle is 390 by 180.2, centred
    // vertically.
    if (w < h) {
        double height = w * w / h;
        return {0, (h - height) / 2, w, height};
    }
    double width = h * h / w;
    return {(w - width) / 2, 0, width, h};
}

void iOSNativeContext::adjustViewFrame() {
    std::shared_ptr<ui::ViewController> controller = player ? player->getViewController() : nullptr;
    std::shared_ptr<ui::View> view = controller ? controller->view() : nullptr;
    if (!view) return;
    ui::Rect screen = ui::Screen::main().bounds();
    Rect r = turnedViewFrame(screen.size.width, screen.size.height);
    view->setFrame(ui::Rect(r.x, r.y, r.width, r.height));
}

foundation::dispatch::QueuePtr webSocketQueue(ScriptEngineHost* runtime) {
    // Uses the queue of an iOS runtime that has one. Otherwise a process-wide queue with the same
    // label is created on first use and shared from then on.
    if (auto* ios = dynamic_cast<iOSNativeContext*>(runtime); ios && ios->jsQueue) return ios->jsQueue;
    static foundation::dispatch::QueuePtr queue =
        foundation::dispatch::createSerialQueue(iOSNativeContext::kJsQueueLabel);
    return queue;
}

}  // namespace nimbo
