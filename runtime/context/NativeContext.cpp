/*
 * Holds one script runtime's subsystems and drives its life: init, startScripts, per-frame ticks,
 * pause and resume, stop. The constructor makes the instance the one that ImageSystem::current,
 * currentNetwork and currentResourceCache reach. init reads runtime.mode to choose web game,
 * mini-game or mini-game page, creates every subsystem and then initialises them; startScripts
 * opens the file log, then storage or the entry page, and runs the built-in scripts the mode
 * needs. tick is called each display-link frame: it pumps tasks, calls the page's one-shot frame
 * callback, then media, timers and GL presentation, and moves Starting to Running once something
 * is drawn. stop and the destructor release the parts in a fixed order.
 */
#include "runtime/context/NativeContext.h"

#include <limits>

#include "runtime/context/NimboSplash.h"
#include "runtime/context/WebSocketSystem.h"
#include "runtime/context/input/TextInput.h"
#include "runtime/context/input/TouchSystem.h"
#include "runtime/context/native/MiniGameLaunch.h"
#include "runtime/context/native/NimboNative.h"
#include "runtime/context/page/DomParser.h"
#include "runtime/context/page/EntryPageListener.h"
#include "runtime/context/page/PageHost.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/PlatformUtils.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/page/BuiltinScripts.h"
#include "runtime/core/script/CurrentRuntime.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/core/tasks/AsyncTaskSystem.h"
#include "runtime/core/tasks/ExternalInterface.h"
#include "runtime/core/tasks/ImageSystem.h"
#include "runtime/core/tasks/ScreenGLContext.h"
#include "runtime/core/tasks/Timers.h"
#include "runtime/graphics/canvas/CanvasFonts.h"
#include "runtime/graphics/gl/SharedGLContext.h"
#include "runtime/graphics/image/ImageCache.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/ios/FPSBoardIos.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/files/ResourceCache.h"
#include "runtime/services/media/MediaSystem.h"
#include "runtime/services/net/Network.h"
#include "runtime/services/storage/IndexedDB.h"
#include "runtime/services/storage/WebStorage.h"

namespace nimbo {

namespace {

// Set by each constructor, so the most recently built context wins; a destructor clears it only
// while it still points at that context.
NativeContext* g_current = nullptr;

constexpr const char* kXmlParserScript = "nimbo://native/NXMLParser.js";
constexpr const char* kWebGameScript = "nimbo://native/WebGame.js";
constexpr const char* kMiniGameScript = "nimbo://native/WAGame.js";

// Calls a method with no arguments on the native object and releases the result; a null object is
// skipped.
void callNativeMethod(CoreObject* object, const char* name) {
    if (!object) return;
    NativeValue result = object->callMethod(NativeValue::Undefined, name, 0, nullptr);
    NativeValue::release(result);
}

}  // namespace

NativeContext::NativeContext() {
    g_current = this;
    setCurrentRuntime(this);
}

NativeContext::~NativeContext() {
    // What a stop has not already removed, while the GL context still exists: script
    // objects may hold GL resources.
    splash.reset();
    // IndexedDB settles before the script objects go: a connection released with its
    // transaction open would roll back writes whose results the page already heard.
    IndexedDB::closeAll();
    if (scriptEngine) scriptEngine->destroy();
    scriptEngine.reset();
    timers.reset();
    imageCache.reset();

    // The GL context goes only after the script engine, timers and image cache, which may hold GL
    // resources.
    glContext.reset();
    // Another context may have become current since this one was built; that one is left in place.
    if (g_current == this) {
        g_current = nullptr;
        setCurrentRuntime(nullptr);
    }
    nativeObject = nullptr;
    frameCallback = nullptr;
    webSocketSystem.reset();
    network.reset();
    domParserObject.reset();
    textInputObject.reset();
    touchSystem.reset();
    mediaSystem.reset();
    imageSystem.reset();
    asyncTaskSystem.reset();
}

NativeContext* NativeContext::current() { return g_current; }

ImageSystem* ImageSystem::current() {
    NativeContext* runtime = NativeContext::current();
    return runtime ? runtime->imageSystem.get() : nullptr;
}

Network* currentNetwork() {
    NativeContext* runtime = NativeContext::current();
    return runtime ? runtime->network.get() : nullptr;
}

ResourceCache* currentResourceCache() {
    NativeContext* runtime = NativeContext::current();
    return runtime ? runtime->resourceCache() : nullptr;
}

void NativeContext::setupRuntimeStorage(const std::string& cachesDirectory) {
    FileUtils& files = FileUtils::shared();
    // Loaded packages and file state are cleared before the new package key is set.
    files.removeAllPackages();
    files.reset();
    files.setPackageKey(RuntimeOptions::getString("encKey"));

    // An empty option counts as absent: it would put the work folder at the top of the disk.
    std::string root = RuntimeOptions::getString("cachePath");
    if (root.empty()) root = cachesDirectory;
    // A trailing slash is ensured before appending: "/caches" becomes "/caches/", and in web-game
    // mode "/caches/games"; the mini-game modes work in the root itself.
    if (root.empty() || root.back() != '/') root += '/';
    // The option is read here on its own: any value but 0 counts as a mini-game mode.
    int storageMode = RuntimeOptions::getInt("runtime.mode", WebGame);
    if (storageMode == WebGame) root += "games";
    files.createDirectory(root);
    files.setWorkDirectory(root);

    if (storageMode != WebGame) {
        applyMiniGameLaunchOptions();
        // The mini-game page mode always starts from the local index page.
        if (storageMode == MiniGamePage) RuntimeOptions::set("Entry", "http://local/index.html");
    }
}

bool NativeContext::init() {
    CanvasLayout::reset(this);

    int option = RuntimeOptions::getInt("runtime.mode", WebGame);
    // Here only the two mini-game values are taken; every other value runs as a web game.
    if (option == MiniGame || option == MiniGamePage) {
        mode = option;
        // Only the mini-game modes enter Starting and report it; a web game leaves the state as it
        // was.
        state_ = Starting;
        ExternalInterface::reportState("starting");
        FileSystem::initRoots(true);
    } else {
        mode = WebGame;
        // The roots still give canvas and WebGL exports their temporary folder.
        FileSystem::initRoots(false);
    }

    // Every subsystem is created before any of them is initialised.
    asyncTaskSystem = std::make_unique<AsyncTaskSystem>(this);
    // The page's timers run on its performance.now() clock.
    timers = std::make_unique<Timers>([this] { return performance.now(); });
    imageSystem = std::make_unique<ImageSystem>(this);
    mediaSystem = std::make_unique<MediaSystem>(this);
    touchSystem = std::make_unique<TouchSystem>(this);
    domParserObject = ObjectRef<DomParser>::adopt(new DomParser());
    domParserObject->setPageHost(std::make_unique<PageHost>(this));
    network = std::make_unique<Network>(this);
    webSocketSystem = std::make_unique<WebSocketSystem>(this);

    // A task pool that fails to start is only logged; init still returns true.
    if (!asyncTaskSystem->init()) Log::print(Log::Error, "NativeContext: the task pool could not start");
    timers->init();
    imageSystem->init();
    mediaSystem->init();
    // Sounds stored in a package are copied to disk for the decoder; other sources resolve to an
    // empty string.
    mediaSystem->setSourceResolver([this](const std::string& source) { return packagedSoundFile(source); });
    touchSystem->init();
    // The text input is not created here; it is initialised only if it already exists.
    if (textInputObject) textInputObject->init();
    network->init();

    // Without a GL context the image cache gets null.
    imageCache = std::make_unique<ImageCache>(glContext ? glContext->context() : nullptr);
    running = true;
    if (glContext) glContext->resetDrawCallCounters();
    if (scriptEngine) scriptEngine->init();
    // The timers read this clock, so it starts before the first tick.
    performance.start();
    splash = std::make_unique<NimboSplash>();
    return true;
}

void NativeContext::startScripts() {
    Log::FileLogOptions logOptions;
    logOptions.debug = debug;
    logOptions.storageRoot = FileUtils::shared().getWorkDirectory();
    if (const char* logToFile = RuntimeOptions::get("logToFile")) logOptions.logToFile = std::string(logToFile);
    Log::initFileLog(logOptions);

    // A mini-game without a page opens its storage without a game URL; the other modes open
    // it when the entry page sets the game URL.
    if (mode == MiniGame)
        WebStorage::open("");
    else
        loadEntryPage();

    Log::print(Log::Always, "NimboRuntimeVersion:%s(%s%s) %s", kRuntimeVersion, kBuildId, "", cpuArchName());
    BuiltinScripts::inflate();

    // The mini-game page mode runs all three built-in scripts: the XML parser and web game
    // scripts, then the mini-game script and plugin.
    if (mode == WebGame || mode == MiniGamePage) {
        runBuiltinScript(kXmlParserScript);
        runBuiltinScript(kWebGameScript);
    }
    if (mode == MiniGame || mode == MiniGamePage) {
        runBuiltinScript(kMiniGameScript);
        loadMiniGamePlugin();
        // Only a mini-game without a page is launched through the native object.
        if (mode == MiniGame) callNativeMethod(nativeObject.get(), "launch");
    }
    // Every mode but the page-less mini-game tells the DOM parser its scripts are ready.
    if (mode != MiniGame && domParserObject) domParserObject->setScriptsReady();

    // The counters restart so measurements begin with the first frame after startup.
    tickCounter.reset();
    presentCounter.reset();
}

std::string NativeContext::packagedSoundFile(const std::string& source) {
    ResourceCache* cache = resourceCache();
    ResolvedResource resolved;
    // Empty when there is no cache, the URL does not resolve, or it resolves to something other
    // than a package entry.
    if (!cache || !cache->resolveUrl(source, &resolved) || resolved.kind != ResolvedResource::Package) return {};
    // The decoder reads files: the entry is copied out of its package.
    return FileSystem::extractPackageFileToDisk(resolved.path);
}

void NativeContext::runBuiltinScript(const char* url) {
    if (!scriptEngine) return;
    std::string source = BuiltinScripts::source(url);
    // A built-in script with no source is skipped silently.
    if (!source.empty()) scriptEngine->runScript(source, url, 0);
}

void NativeContext::loadEntryPage() { EntryPageListener::loadEntryPage(this); }

void NativeContext::applyMiniGameLaunchOptions() { MiniGameLaunch::launchPackage(); }

void NativeContext::loadMiniGamePlugin() { MiniGameLaunch::loadPlugin(scriptEngine.get()); }

void NativeContext::pause() {
    // With running false, tick still pumps tasks but skips the frame callback, media, timers and
    // drawing.
    running = false;
    if (network) network->pause();
    if (mediaSystem) mediaSystem->pause();
    callNativeMethod(nativeObject.get(), "onPause");
    if (splash) splash->pause();
}

void NativeContext::resume() {
    running = true;
    if (network) network->resume();
    if (mediaSystem) mediaSystem->resume();
    callNativeMethod(nativeObject.get(), "onResume");
    if (splash) splash->resume();
    // The counters restart so the paused time is not measured.
    tickCounter.reset();
    presentCounter.reset();
}

void NativeContext::stop(bool clearOptions) {
    state_ = Stopped;
    running = false;

    splash.reset();
    // IndexedDB settles before the script objects go: a connection released with its
    // transaction open would roll back writes whose results the page already heard.
    IndexedDB::closeAll();
    if (scriptEngine) scriptEngine->destroy();
    scriptEngine.reset();
    timers.reset();
    webSocketSystem.reset();
    if (network) network->stop();
    network.reset();
    if (domParserObject) domParserObject->reset();
    domParserObject.reset();
    touchSystem.reset();
    mediaSystem.reset();
    textInputObject.reset();
    asyncTaskSystem.reset();
    // The display-list renderer's GL objects belong to this runtime's context, which is still
    // current here: they go now, with the display list and what waits in its release lists.
    if (nativeRender || NativeRenderer::renderer() || NativeRenderer::displayList()) NativeRenderer::shutdown();
    imageCache.reset();
    CanvasFonts::shared().releaseAll();
    releaseSharedGLContext();
    Log::closeFileLog();
    dismissAlerts();
    WebStorage::close();
    imageSystem.reset();
    // Options survive a stop unless asked otherwise, so a restart can reuse them.
    if (clearOptions) RuntimeOptions::clear();
}

void NativeContext::setState(int newState, const char* message) {
    int previous = state_;
    state_ = newState;
    // Starting and Running are reported only when entered; a load failure is reported every time,
    // with its message.
    switch (newState) {
    case LoadFailed:
        ExternalInterface::reportLoadError(message);
        break;
    case Starting:
        if (previous != Starting) ExternalInterface::reportState("starting");
        break;
    case Running:
        if (previous != Running) ExternalInterface::reportState("running");
        break;
    default:
        break;
    }
}

void NativeContext::requestReload(const std::string& url) {
    reloadRequested = true;
    // An empty URL keeps the current entry; tick sees the flag on the next frame and returns
    // early.
    if (!url.empty()) RuntimeOptions::set("Entry", url);
}

void NativeContext::setFrameCallback(CoreFunction* callback) { frameCallback = callback; }

void NativeContext::callFrameCallback() {
    CoreFunction* callback = frameCallback.get();
    if (!callback) return;
    // The callback is retained and the slot cleared before the call, so the script can register
    // the next frame's callback while the one running stays alive until it returns.
    ScriptObject::retain(callback);
    frameCallback = nullptr;
    // The callback receives the performance.now() time as its only argument.
    NativeValue now = NativeValue::makeNumber(performance.now());
    NativeValue result = callback->call(NativeValue::Undefined, nullptr, 1, &now);
    NativeValue::release(result);
    ScriptObject::release(callback);
}

void NativeContext::notifyResize(int width, int height) {
    // Resize reaches the script only while a frame callback is pending and the native object
    // exists.
    if (frameCallback && nativeObject) nativeObject->callMethodIntInt("onResize", width, height);
}

void NativeContext::dispatchTouch(int type, int count, const int64_t* ids, const float* xs, const float* ys) {
    if (scriptEngine) scriptEngine->onTouch(type, count, ids, xs, ys);
}

void NativeContext::enableConsole(bool enabled) {
    if (scriptEngine) scriptEngine->enableConsole(enabled);
}

ResourceCache* NativeContext::resourceCache() const { return network ? network->resourceCache() : nullptr; }

// Returns whether to present: true in every case except a GL context with an owner in the Running
// state, where it follows whether anything was drawn this frame.
bool NativeContext::tick(float frameTime) {
    if (touchSystem) touchSystem->flushPendingMoves();
    fpsBoardUpdate(this);
    if (scriptEngine) scriptEngine->tickPendingReject(true);
    // A reload waits for the next display-link tick; this frame only presents.
    if (running && reloadRequested) return true;

    if (asyncTaskSystem) asyncTaskSystem->update(frameTime);
    // Paused: tasks are pumped, nothing else runs.
    if (!running) return true;

    callFrameCallback();
    // The callback stopped the runtime or asked for a reload: the rest of the frame is not
    // run.
    if (!running || reloadRequested) return true;

    if (mediaSystem) mediaSystem->update(frameTime);
    if (timers) timers->tick(frameTime);
    if (glContext) glContext->endFrame();
    if (splash) splash->draw(glContext.get(), frameTime);

    bool drawn = glContext && glContext->drawn();
    // The first frame that draws anything ends Starting and dismisses the splash.
    if (state_ == Starting && drawn) {
        setState(Running);
        if (splash) splash->finish();
    }
    if (glContext && glContext->hasOwner() && state_ == Running) return drawn;
    return true;
}

void NativeContext::tickTimers() {
    // Runs due timers outside a frame, with no frame time passed.
    if (running && !reloadRequested && timers) timers->tick(0);
}

double NativeContext::nextTimerDue() const {
    // Infinity means no timer will fire: stopped, paused, reloading or without timers.
    if (!running || reloadRequested || !timers) return std::numeric_limits<double>::infinity();
    return timers->nextDue();
}

bool NativeContext::boolOption(const std::string& key, bool defaultValue) const {
    return RuntimeOptions::getBool(key, defaultValue);
}

void NativeContext::createNimboNative(JSContextRef ctx, JSObjectRef global) {
    JSObjectRef native = ScriptValue::makeObject(ctx);
    NimboNative::install(ctx, native);
    ScriptValue::setProperty(ctx, global, "nimbo_native", native);
}

ScriptObject* NativeContext::textInput() const { return textInputObject.get(); }

ScriptObject* NativeContext::domParser() const { return domParserObject.get(); }

void NativeContext::reportJSError(const std::string& text) { ExternalInterface::reportJSError(text); }

void NativeContext::raiseHostEvent(const std::string& name, const std::string& value) {
    ExternalInterface::callNative(name, value);
}

void NativeContext::fpsBoardSendLog(int type, const std::string& text) { nimbo::fpsBoardSendLog(text.c_str(), type); }

bool NativeContext::readScriptFile(const std::string& url, std::string& source) {
    // The resolved path is discarded; only the source and the result are returned.
    std::string path;
    return readLocalScript(url, path, source);
}

bool NativeContext::readLocalScript(const std::string& url, std::string& path, std::string& source) {
    source.clear();
    ResourceCache* cache = resourceCache();
    ResolvedResource resolved;
    path = cache && cache->resolveUrl(url, &resolved) ? resolved.path : std::string();
    FileUtils& files = FileUtils::shared();
    // On failure the source is empty and the path holds the resolved file, or the URL itself when
    // it did not resolve.
    if (path.empty() || !files.isFileExist(path)) {
        if (path.empty()) path = url;
        return false;
    }
    // The cache is non-null here, since a non-empty path came from it; an empty charset reads the
    // file without one.
    std::string charset = cache->getCachedCharset(url);
    ByteBuffer text = files.getFileData(path, false, charset.empty() ? nullptr : charset.c_str());
    source.assign(reinterpret_cast<const char*>(text.data()), text.size());
    return true;
}

}  // namespace nimbo
