// The functions of `nimbo_native`: system and device facts, scripts and the engine, the frame
// loop and timers, canvas metrics, storage and the native renderer. The resource and HTTP
// functions are in NimboNativeResources.cpp.
#include "runtime/context/native/NimboNative.h"

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/DeviceFacts.h"
#include "platform/foundation/DataUrl.h"
#include "platform/ui/Application.h"
#include "rapidjson/document.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "runtime/context/NativeContext.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/context/input/Sensors.h"
#include "runtime/context/native/NimboNativeResources.h"
#include "runtime/core/foundation/Base64.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/foundation/PlatformUtils.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/foundation/TextEncoding.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptTasks.h"
#include "runtime/core/script/TypedArrayView.h"
#include "runtime/core/tasks/ExternalInterface.h"
#include "runtime/core/tasks/Timers.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/ios/FPSBoardIos.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/storage/WebStorage.h"

namespace nimbo {
namespace {

using Call = ScriptCall;

// May be null when no runtime is current, so every caller checks it before use.
NativeContext* runtime() { return NativeContext::current(); }

// ---- system and device

JSValueRef getUserAgent(Call& c) { return c.string(NimboNative::userAgent()); }
// The device model text, not the operating system's name.
JSValueRef getPlatform(Call& c) { return c.string(device::DeviceFacts::model()); }
JSValueRef getSystemInfo(Call& c) { return c.string(NimboNative::systemInfo()); }
JSValueRef getVersion(Call& c) { return c.string(NativeContext::kRuntimeVersion); }
// Always false, whatever capability is asked for.
JSValueRef capability(Call& c) { return c.boolean(false); }
JSValueRef loglevel(Call& c) { return c.undefined(); }

// The first argument is the level as an integer and the second the message; both go to
// Log::printScript as they are.
JSValueRef log(Call& c) {
    int level = c.toInt(0);
    Log::printScript(level, c.toString(1));
    return c.undefined();
}

JSValueRef alert(Call& c) {
    showAlert(c.toString(0));
    return c.undefined();
}

// Only web pages may become the entry page: any other scheme (file, javascript, data, an app
// scheme) is refused and nothing is reloaded.
bool isWebUrl(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

JSValueRef reload(Call& c) {
    // A missing argument becomes an empty URL, which passes unchecked to requestReload.
    std::string url = c.has(0) ? c.toString(0) : std::string();
    if (!url.empty() && !isWebUrl(url)) {
        Log::print(Log::Error, "NimboNative::reload refused: not an http or https URL");
        return c.undefined();
    }
    // With no current runtime the call does nothing.
    if (NativeContext* rt = runtime()) rt->requestReload(url);
    return c.undefined();
}

JSValueRef enableConsole(Call& c) {
    bool on = c.toBool(0);
    if (NativeContext* rt = runtime()) {
        rt->enableConsole(on);
    } else if (ScriptEngine* engine = ScriptEngine::fromContext(c.ctx)) {
        engine->enableConsole(on);
    }
    return c.undefined();
}

JSValueRef setKeepScreenOn(Call& c) {
    // true turns off the idle timer and false turns it back on.
    ui::Application::shared().setIdleTimerDisabled(c.toBool(0));
    return c.undefined();
}

// The device functions that this platform does not serve: each logs its name and gives a
// fixed result.
JSValueRef getBatteryInfo(Call& c) {
    Log::print(Log::Error, "NimboNative::getBatteryInfo");
    return c.undefined();
}
JSValueRef setClipboardData(Call& c) {
    Log::print(Log::Error, "NimboNative::setClipboardData");
    return c.boolean(true);
}
JSValueRef getClipboardData(Call& c) {
    Log::print(Log::Error, "NimboNative::getClipboardData");
    return c.string("");
}
JSValueRef onNetworkStatusChange(Call& c) {
    Log::print(Log::Error, "NimboNative::onNetworkStatusChange");
    return c.undefined();
}
JSValueRef getNetworkType(Call& c) {
    Log::print(Log::Error, "NimboNative::getNetworkType");
    return c.string("");
}
JSValueRef setScreenBrightness(Call& c) {
    Log::print(Log::Error, "NimboNative::setScreenBrightness");
    return c.undefined();
}
JSValueRef getScreenBrightness(Call& c) {
    Log::print(Log::Error, "NimboNative::getScreenBrightness");
    return c.number(1);
}
JSValueRef vibrate(Call& c) {
    Log::print(Log::Error, "NimboNative::vibrate");
    return c.undefined();
}

Sensors* sensors() {
    // Sensors exist only on an iOSNativeContext. Any other context, or none, gives null, and start
    // and stop then do nothing.
    auto* rt = dynamic_cast<iOSNativeContext*>(runtime());
    return rt ? rt->sensors.get() : nullptr;
}

JSValueRef startSensor(Call& c) {
    // The sensor type and the interval go to Sensors::start unchanged.
    int type = c.toInt(0);
    int interval = c.toInt(1);
    if (Sensors* s = sensors()) s->start(type, interval);
    return c.undefined();
}

JSValueRef stopSensor(Call& c) {
    if (Sensors* s = sensors()) s->stop(c.toInt(0));
    return c.undefined();
}

// Exposed as "btoa_atob": a true second argument encodes and anything else decodes.
JSValueRef btoaAtob(Call& c) { return c.string(NimboNative::btoaAtob(c.toString(0), c.toBool(1))); }

// The bytes of a data: URL, read as the pictures' loader reads it (any media type or none,
// Base64 or %XX escapes), as an ArrayBuffer; null for a text that is no data: URL that reads.
JSValueRef readDataUrl(Call& c) {
    std::optional<foundation::DataUrl> data = foundation::readDataUrl(c.toString(0));
    // An unreadable text or a failed ArrayBuffer creation both give the script null.
    JSObjectRef bytes =
        data ? ScriptValue::makeTypedArray(c.ctx, kScriptArrayBuffer, data->body.data(), data->body.size(), false)
             : nullptr;
    return bytes ? bytes : c.null();
}

JSValueRef sendFpsLog(Call& c) {
    std::string text = c.toString(0);
    // The second argument is read as unsigned and passed on as an int.
    fpsBoardSendLog(text.c_str(), static_cast<int>(c.toUInt(1)));
    return c.undefined();
}

// ---- scripts and engine

// True when the file was found and run (a script that threw has run too), false when it
// does not exist.
JSValueRef require(Call& c) {
    std::string url = c.toString(0);
    ScriptEngine* engine = ScriptEngine::fromContext(c.ctx);
    // false also when no engine is bound to the calling context.
    return c.boolean(engine && engine->runScriptFile(url));
}

JSValueRef requireSource(Call& c) {
    ScriptEngine* engine = ScriptEngine::fromContext(c.ctx);
    if (!engine) return c.undefined();
    // The two strings go to evaluate in argument order.
    NativeValue result = engine->evaluate(c.toString(0), c.toString(1));
    JSValueRef value = c.value(result);
    // The native result is converted to a script value first and then released, so the script
    // keeps its own value.
    NativeValue::release(result);
    return value;
}

JSValueRef gc(Call& c) {
    if (ScriptEngine* engine = ScriptEngine::fromContext(c.ctx)) engine->collectGarbage();
    return c.undefined();
}

JSValueRef uncaughtPromise(Call& c) {
    // Missing arguments become undefined, so the engine never gets a null value reference.
    JSValueRef promise = c.has(0) ? c.arg(0) : c.undefined();
    JSValueRef reason = c.has(1) ? c.arg(1) : c.undefined();
    if (ScriptEngine* engine = ScriptEngine::fromContext(c.ctx)) engine->onUncaughtPromise(promise, reason);
    return c.undefined();
}

// Reports a value that the page's script caught for the page (the exception of an event
// listener, after which the event goes on) as the page's uncaught error: the console, the
// log and the page's onError.
JSValueRef reportError(Call& c) {
    ScriptEngine* engine = ScriptEngine::fromContext(c.ctx);
    if (engine) engine->reportException(c.has(0) ? c.arg(0) : c.undefined());
    return c.undefined();
}

// The engine calls the function with each promise left rejected without a handler after
// the microtasks of a task have run.
JSValueRef setRejectionTracker(Call& c) {
    ScriptEngine* engine = ScriptEngine::fromContext(c.ctx);
    // false when no engine is bound to the context or the engine does not accept the tracker.
    return c.boolean(engine && engine->setRejectionTracker(c.arg(0)));
}

// Runs a function as a task of its own once the runtime's current call into the page
// returns; false when the page's script was not called by the runtime directly (the
// caller then runs the function itself).
JSValueRef runAsTask(Call& c) {
    JSValueRef fn = c.arg(0);
    // The casts below are made only after the value is checked to be a callable object. A
    // non-function gives false, as when no task could be deferred.
    if (!fn || !JSValueIsObject(c.ctx, fn) || !JSObjectIsFunction(c.ctx, const_cast<JSObjectRef>(fn)))
        return c.boolean(false);
    return c.boolean(ScriptTasks::defer(c.ctx, const_cast<JSObjectRef>(fn)));
}

// The package key deciphers the game's resource packages inside the runtime; no page script
// needs it, and a page the game navigated to (any origin) must not read it.
JSValueRef getOption(Call& c) {
    const std::string key = c.toString(0);
    // The key gives null, the same answer as an option that is not set, so a script cannot tell it
    // exists.
    if (key == "encKey") return c.null();
    const char* value = RuntimeOptions::get(key);
    return value ? c.string(value) : c.null();
}

JSValueRef sendInfoToPlugin(Call& c) {
    // The text goes to the host through ExternalInterface unchanged.
    ExternalInterface::toNative(c.toString(0));
    return c.undefined();
}

// ---- frame loop, time and timers

JSValueRef setFrameRate(Call& c) {
    int fps = c.toInt(0);
    // Zero or negative rates are ignored, which also avoids dividing by zero. Example: 30 gives an
    // interval of 1/30 s, about 0.0333 s.
    if (fps <= 0) return c.undefined();
    auto* rt = dynamic_cast<iOSNativeContext*>(runtime());
    if (rt && rt->player) rt->player->setAnimationInterval(1.0 / fps);
    return c.undefined();
}

JSValueRef setOnUpdate(Call& c) {
    NativeContext* rt = runtime();
    if (!rt) return c.undefined();
    // A non-function argument can give null, which setFrameCallback receives as it is.
    CoreFunction* fn = CoreFunction::fromScript(c.ctx, c.arg(0));
    rt->setFrameCallback(fn);
    // Releases the reference that fromScript handed out, once setFrameCallback has received it.
    if (fn) fn->releaseRef();
    return c.undefined();
}

JSValueRef addTimer(Call& c) {
    NativeContext* rt = runtime();
    // 0 tells the script that no timer was added: no runtime, no timers, or no function.
    if (!rt || !rt->timers) return c.number(0);
    CoreFunction* fn = CoreFunction::fromScript(c.ctx, c.arg(0));
    if (!fn) return c.number(0);
    uint32_t delay = c.toUInt(1);
    // The unsigned delay is clamped to fit an int. Example: 3000000000 becomes 2147483647.
    int ms = delay > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(delay);
    uint32_t id = rt->timers->addTimer(c.toBool(2), ms, fn);
    fn->releaseRef();
    return c.number(id);
}

JSValueRef removeTimer(Call& c) {
    NativeContext* rt = runtime();
    // The id is converted with toUInt and handed to Timers as it is.
    if (rt && rt->timers) rt->timers->removeTimer(c.toUInt(0));
    return c.undefined();
}

JSValueRef performanceNow(Call& c) {
    NativeContext* rt = runtime();
    // 0 when no runtime is current.
    return c.number(rt ? rt->performance.now() : 0);
}

// ---- canvas metrics

JSValueRef getWindowInnerWidth(Call& c) { return c.number(CanvasLayout::viewWidth()); }
JSValueRef getWindowInnerHeight(Call& c) { return c.number(CanvasLayout::viewHeight()); }

// One binding per CanvasLayout integer setter. The first argument is converted with toInt.
template <void (*Set)(int)>
JSValueRef setInt(Call& c) {
    Set(c.toInt(0));
    return c.undefined();
}

// One binding per CanvasLayout float getter, returned as a script number.
template <float (*Get)()>
JSValueRef getFloat(Call& c) {
    return c.number(Get());
}

JSValueRef setCanvasStyleTransform(Call& c) {
    // The six arguments are converted with toFloat and passed in order.
    CanvasLayout::setStyleTransform(c.toFloat(0), c.toFloat(1), c.toFloat(2), c.toFloat(3), c.toFloat(4),
                                    c.toFloat(5));
    return c.undefined();
}

JSValueRef nrSetCanvasScaleFactor(Call& c) {
    CanvasLayout::setCanvasScaleFactor(c.toFloat(0), c.toFloat(1), c.toFloat(2));
    return c.undefined();
}

// ---- resources and storage

JSValueRef loadArchive(Call& c) { return c.boolean(FileUtils::shared().addPackage(c.toString(0))); }

// Keys and values pass between the script and the stores unit for unit: a string that
// holds a lone surrogate (a game packing bytes into text) comes back as it was set.
std::string storageText(Call& c, size_t index) {
    // A missing argument gives an empty string. Non-string values are converted by the engine's
    // own ToString.
    JSValueRef value = c.arg(index);
    // The exception slot is null, so a throwing conversion returns no string and reads as empty.
    JSStringRef s = value ? JSValueToStringCopy(c.ctx, value, nullptr) : nullptr;
    if (!s) return std::string();
    // WTF-8 keeps lone UTF-16 surrogates that strict UTF-8 would reject, which is what lets such
    // keys and values round-trip.
    std::string text = utf16ToWtf8(reinterpret_cast<const char16_t*>(JSStringGetCharactersPtr(s)), JSStringGetLength(s));
    JSStringRelease(s);
    return text;
}
JSValueRef storageString(Call& c, const std::string& text) {
    // Turns the stored WTF-8 back into the same UTF-16 units.
    std::u16string units = wtf8ToUtf16(text.data(), text.size());
    JSStringRef s = JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(units.data()), units.size());
    JSValueRef value = JSValueMakeString(c.ctx, s);
    JSStringRelease(s);
    return value;
}
JSValueRef storageKeys(Call& c, const std::vector<std::string>& keys) {
    ScriptArrayBuilder array(c.ctx);
    // The keys keep the order in which the store gives them.
    for (const std::string& key : keys) array.push(storageString(c, key));
    return array.array();
}

// Both stores answer false when the write was refused (the store's quota).
JSValueRef localStorageSetItem(Call& c) {
    return c.boolean(WebStorage::localSetItem(storageText(c, 0), storageText(c, 1)));
}
JSValueRef localStorageGetItem(Call& c) {
    bool missing = false;
    // `missing` separates an absent key, which gives null, from a stored empty string, which gives
    // "".
    std::string value = WebStorage::localGetItem(storageText(c, 0), missing);
    return missing ? c.null() : storageString(c, value);
}
JSValueRef localStorageRemoveItem(Call& c) {
    WebStorage::localRemoveItem(storageText(c, 0));
    return c.undefined();
}
JSValueRef localStorageClear(Call& c) {
    WebStorage::localClear();
    return c.undefined();
}
// The key list comes as a single string from the store, unlike localStorageKeys, which builds an
// array.
JSValueRef localStorageGetItemKeyList(Call& c) { return c.string(WebStorage::localGetItemKeyList()); }
JSValueRef localStorageKeys(Call& c) { return storageKeys(c, WebStorage::localKeys()); }
JSValueRef sessionStorageSetItem(Call& c) {
    return c.boolean(WebStorage::sessionSetItem(storageText(c, 0), storageText(c, 1)));
}
JSValueRef sessionStorageGetItem(Call& c) {
    bool missing = false;
    std::string value = WebStorage::sessionGetItem(storageText(c, 0), missing);
    return missing ? c.null() : storageString(c, value);
}
JSValueRef sessionStorageRemoveItem(Call& c) {
    WebStorage::sessionRemoveItem(storageText(c, 0));
    return c.undefined();
}
JSValueRef sessionStorageClear(Call& c) {
    WebStorage::sessionClear();
    return c.undefined();
}
JSValueRef sessionStorageKeys(Call& c) { return storageKeys(c, WebStorage::sessionKeys()); }

// ---- native renderer

JSValueRef nrInit(Call& c) {
    // The FPS board is told first, then the renderer is initialised.
    fpsBoardNativeRenderInitialized();
    NativeRenderer::init();
    return c.undefined();
}
JSValueRef nrSetRenderMode(Call& c) {
    NativeRenderer::setRenderMode(c.toInt(0));
    return c.undefined();
}
JSValueRef nrResize(Call& c) {
    NativeRenderer::resize(c.toFloat(0), c.toFloat(1));
    return c.undefined();
}
JSValueRef nrUpdate(Call& c) {
    TypedArrayView view(c, 0);
    // An argument that is not a typed array, or one that is empty, sends nothing.
    if (view.data && view.byteLength) NativeRenderer::update(view.data, view.byteLength);
    return c.undefined();
}
JSValueRef nrUpdateCallbackList(Call& c) {
    NativeRenderer::updateCallbackList(c.toFloat(0));
    return c.undefined();
}
JSValueRef nrRender(Call& c) {
    NativeRenderer::render();
    return c.undefined();
}
JSValueRef nrRenderDisplayObject(Call& c) {
    NativeRenderer::renderDisplayObject(c.toInt(0), c.toFloat(1), c.toBool(2), c.toFloat(3), c.toFloat(4));
    return c.undefined();
}
JSValueRef nrRenderDisplayObject2(Call& c) {
    NativeRenderer::renderDisplayObject2(c.toInt(0), c.toFloat(1), c.toFloat(2));
    return c.undefined();
}
JSValueRef nrSendTextFieldData(Call& c) {
    NativeRenderer::sendTextFieldData(c.toInt(0), c.toString(1));
    return c.undefined();
}
JSValueRef nrLocalToGlobal(Call& c) {
    return c.string(NativeRenderer::localToGlobal(c.toInt(0), c.toFloat(1), c.toFloat(2)));
}
JSValueRef nrGlobalToLocal(Call& c) {
    return c.string(NativeRenderer::globalToLocal(c.toInt(0), c.toFloat(1), c.toFloat(2)));
}

// Whether a block of RGBA pixels of that size fits in the bytes.
bool rgbaFits(int32_t width, int32_t height, size_t bytes) {
    // Zero or negative sizes never fit.
    if (width <= 0 || height <= 0) return false;
    // The 64-bit product cannot wrap. Example: 100 x 50 needs 20000 bytes, and 65536 x 65536 x 4 =
    // 17179869184 stays exact where 32 bits would overflow.
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u <= bytes;
}

// The pixels go into the script's array only when the whole rectangle fits in it.
JSValueRef nrGetPixels(Call& c) {
    // All numbers are converted before the array is viewed (see toDataUrl). x and y pass
    // unchecked, and only the size is checked against the array.
    int32_t x = c.toInt(0), y = c.toInt(1), width = c.toInt(2), height = c.toInt(3);
    TypedArrayView view(c, 4);
    if (!view.data || !rgbaFits(width, height, view.byteLength)) {
        Log::print(Log::Error, "NimboNative::nrGetPixels: the array does not hold %d x %d pixels", width, height);
        return c.undefined();
    }
    // The renderer also gets the array's byte length, so it is told the size of the target.
    NativeRenderer::getPixels(x, y, width, height, view.data, view.byteLength);
    return c.undefined();
}

JSValueRef nrActiveBuffer(Call& c) {
    NativeRenderer::activeBuffer(c.toInt(0), c.toInt(1), c.toInt(2));
    return c.undefined();
}

// The image data is compressed texture data of the given format; the renderer gets the
// array's own byte length, never a size from the script.
JSValueRef nrAddCustomImageData(Call& c) {
    // Converted before the view is taken, for the reason given at toDataUrl. mipmaps and format
    // are passed on unchecked.
    int32_t width = c.toInt(1), height = c.toInt(2), mipmaps = c.toInt(3), format = c.toInt(4);
    TypedArrayView view(c, 0);
    if (!view.data || view.byteLength == 0 || width <= 0 || height <= 0) {
        Log::print(Log::Error, "NimboNative::nrAddCustomImageData: no image data");
        // -1 tells the script that no image was added.
        return c.number(-1);
    }
    return c.number(NativeRenderer::addCustomImageData(view.data, view.byteLength, width, height, mipmaps, format));
}

JSValueRef nrSetCustomFont(Call& c) {
    NativeRenderer::setCustomFont(c.toString(0), c.toString(1));
    return c.undefined();
}
JSValueRef nrGetTextFieldWidth(Call& c) { return c.number(NativeRenderer::getTextFieldWidth(c.toInt(0))); }
JSValueRef nrGetTextFieldHeight(Call& c) { return c.number(NativeRenderer::getTextFieldHeight(c.toInt(0))); }
JSValueRef nrGetTextWidth(Call& c) { return c.number(NativeRenderer::getTextWidth(c.toInt(0))); }
JSValueRef nrGetTextHeight(Call& c) { return c.number(NativeRenderer::getTextHeight(c.toInt(0))); }

// The size is converted before the pixels are viewed (so for every call that views bytes
// here): a valueOf may shrink or detach the viewed buffer.
JSValueRef toDataUrl(Call& c) {
    int32_t width = c.toInt(1), height = c.toInt(2);
    TypedArrayView view(c, 0);
    if (!view.data || !rgbaFits(width, height, view.byteLength)) {
        Log::print(Log::Error, "NimboNative::toDataUrl: the array does not hold %d x %d pixels", width, height);
        // An empty string tells the script that no image was encoded.
        return c.string("");
    }
    return c.string(encodePngDataUrl(static_cast<const uint8_t*>(view.data), width, height, false, 0, 0));
}

JSValueRef saveToFile(Call& c) {
    std::string name = c.toString(0);
    // Slashes become underscores, so the name cannot point into a directory. Example: "a/b.png"
    // becomes "a_b.png".
    std::replace(name.begin(), name.end(), '/', '_');
    saveImageToPhotosAlbum(name, c.toString(1));
    return c.undefined();
}

// Uses the function's own identifier as its script name. Entries whose script name differs are
// written out in full.
#define NIMBO_FN(name) {#name, bindFunction<name>}

// Each entry pairs a name on nimbo_native with its bound function. The resource and HTTP entries
// point to functions from NimboNativeResources.
const ScriptFunctionEntry kFunctions[] = {
    NIMBO_FN(getUserAgent),
    NIMBO_FN(getPlatform),
    NIMBO_FN(getSystemInfo),
    NIMBO_FN(getVersion),
    NIMBO_FN(capability),
    NIMBO_FN(loglevel),
    NIMBO_FN(log),
    NIMBO_FN(alert),
    NIMBO_FN(reload),
    NIMBO_FN(enableConsole),
    NIMBO_FN(setKeepScreenOn),
    NIMBO_FN(getBatteryInfo),
    NIMBO_FN(setClipboardData),
    NIMBO_FN(getClipboardData),
    NIMBO_FN(onNetworkStatusChange),
    NIMBO_FN(getNetworkType),
    NIMBO_FN(setScreenBrightness),
    NIMBO_FN(getScreenBrightness),
    NIMBO_FN(vibrate),
    NIMBO_FN(startSensor),
    NIMBO_FN(stopSensor),
    {"btoa_atob", bindFunction<btoaAtob>},
    NIMBO_FN(readDataUrl),
    NIMBO_FN(sendFpsLog),

    NIMBO_FN(require),
    NIMBO_FN(requireSource),
    NIMBO_FN(gc),
    NIMBO_FN(uncaughtPromise),
    NIMBO_FN(reportError),
    NIMBO_FN(setRejectionTracker),
    NIMBO_FN(runAsTask),
    NIMBO_FN(getOption),
    NIMBO_FN(sendInfoToPlugin),

    NIMBO_FN(setFrameRate),
    NIMBO_FN(setOnUpdate),
    NIMBO_FN(addTimer),
    NIMBO_FN(removeTimer),
    NIMBO_FN(performanceNow),

    NIMBO_FN(getWindowInnerWidth),
    NIMBO_FN(getWindowInnerHeight),
    {"setCanvasWidth", bindFunction<setInt<CanvasLayout::setCanvasWidth>>},
    {"setCanvasHeight", bindFunction<setInt<CanvasLayout::setCanvasHeight>>},
    {"setCanvasStyleLeft", bindFunction<setInt<CanvasLayout::setStyleLeft>>},
    {"setCanvasStyleTop", bindFunction<setInt<CanvasLayout::setStyleTop>>},
    {"setCanvasStyleWidth", bindFunction<setInt<CanvasLayout::setStyleWidth>>},
    {"setCanvasStyleHeight", bindFunction<setInt<CanvasLayout::setStyleHeight>>},
    {"getCanvasStyleTop", bindFunction<getFloat<CanvasLayout::styleTop>>},
    {"getCanvasStyleLeft", bindFunction<getFloat<CanvasLayout::styleLeft>>},
    {"getCanvasStyleWidth", bindFunction<getFloat<CanvasLayout::styleWidth>>},
    {"getCanvasStyleHeight", bindFunction<getFloat<CanvasLayout::styleHeight>>},
    NIMBO_FN(setCanvasStyleTransform),
    {"getDevicePixelRatio", bindFunction<getFloat<CanvasLayout::devicePixelRatio>>},
    NIMBO_FN(nrSetCanvasScaleFactor),

    {"loadResource", bindFunction<nimboLoadResource>},
    {"loadResourceSync", bindFunction<nimboLoadResourceSync>},
    {"httpRequest", bindFunction<nimboHttpRequest>},
    {"abortNetworkTask", bindFunction<nimboAbortNetworkTask>},
    {"readResource", bindFunction<nimboReadResource>},
    NIMBO_FN(loadArchive),
    NIMBO_FN(localStorageSetItem),
    NIMBO_FN(localStorageGetItem),
    NIMBO_FN(localStorageRemoveItem),
    NIMBO_FN(localStorageClear),
    NIMBO_FN(localStorageGetItemKeyList),
    NIMBO_FN(localStorageKeys),
    NIMBO_FN(sessionStorageSetItem),
    NIMBO_FN(sessionStorageGetItem),
    NIMBO_FN(sessionStorageRemoveItem),
    NIMBO_FN(sessionStorageClear),
    NIMBO_FN(sessionStorageKeys),

    NIMBO_FN(nrInit),
    NIMBO_FN(nrSetRenderMode),
    NIMBO_FN(nrResize),
    NIMBO_FN(nrUpdate),
    NIMBO_FN(nrUpdateCallbackList),
    NIMBO_FN(nrRender),
    NIMBO_FN(nrRenderDisplayObject),
    NIMBO_FN(nrRenderDisplayObject2),
    NIMBO_FN(nrSendTextFieldData),
    NIMBO_FN(nrLocalToGlobal),
    NIMBO_FN(nrGlobalToLocal),
    NIMBO_FN(nrGetPixels),
    NIMBO_FN(nrActiveBuffer),
    NIMBO_FN(nrAddCustomImageData),
    NIMBO_FN(nrSetCustomFont),
    NIMBO_FN(nrGetTextFieldWidth),
    NIMBO_FN(nrGetTextFieldHeight),
    NIMBO_FN(nrGetTextWidth),
    NIMBO_FN(nrGetTextHeight),
    NIMBO_FN(toDataUrl),
    NIMBO_FN(saveToFile),
};

#undef NIMBO_FN

}  // namespace

// With a null context or target nothing is installed. The count comes from the array size, so
// adding entries needs no other change.
void NimboNative::install(JSContextRef ctx, JSObjectRef target) {
    if (!ctx || !target) return;
    ScriptValue::defineFunctions(ctx, target, kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0]));
}

std::string NimboNative::buildUserAgent() {
    std::string model = device::DeviceFacts::model();
    std::string version = device::DeviceFacts::systemVersion();
    // Dots in the system version become underscores. Example: "17.2" becomes "17_2".
    std::replace(version.begin(), version.end(), '.', '_');
    // The phone idiom says "iPhone OS"; tablets and every other idiom say "OS".
    const char* word = model.rfind("iPhone", 0) == 0 || model.rfind("iPod", 0) == 0 ? "iPhone OS" : "OS";
    return "Mozilla/5.0 (" + model + "; CPU " + word + " " + version +
           " like Mac OS X) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/61.0.2883.95 Mobile Safari/537.36 "
           "NimboNative";
}

const std::string& NimboNative::userAgent() {
    // Built once, on the first call. Later changes to the device profile do not show here, only in
    // buildUserAgent.
    static const std::string text = buildUserAgent();
    return text;
}

std::string NimboNative::systemInfo() {
    rapidjson::Document doc;
    doc.SetObject();
    auto& a = doc.GetAllocator();
    PlatformFiles::addStringMember(doc, "brand", PlatformFiles::deviceManufacturer(), a);
    PlatformFiles::addStringMember(doc, "model", PlatformFiles::deviceModel(), a);
    PlatformFiles::addStringMember(doc, "platform", PlatformFiles::platformName(), a);
    PlatformFiles::addStringMember(doc, "system", PlatformFiles::systemDescription(), a);
    int orientation = PlatformFiles::orientationIndex();
    // Orientation index 3 gives "landscapeLeft", 1 gives "landscapeRight", and any other value
    // gives "portrait".
    const char* orientationName = orientation == 3 ? "landscapeLeft" : orientation == 1 ? "landscapeRight" : "portrait";
    PlatformFiles::addStringMember(doc, "orientation", orientationName, a);
    const char* language = RuntimeOptions::get("systemLanguage");
    // A missing or empty "systemLanguage" option falls back to "zh".
    PlatformFiles::addStringMember(doc, "language", language && *language ? language : "zh", a);
    rapidjson::Value screen(rapidjson::kObjectType);
    screen.AddMember("width", PlatformFiles::screenWidth(), a);
    screen.AddMember("height", PlatformFiles::screenHeight(), a);
    // "physicalScreen" is always present, while "cutout" is added only when the device reports
    // one.
    doc.AddMember("physicalScreen", screen, a);
    if (PlatformFiles::hasCutout()) {
        rapidjson::Value cutout(rapidjson::kObjectType);
        cutout.AddMember("width", PlatformFiles::cutoutWidth(), a);
        cutout.AddMember("height", PlatformFiles::cutoutHeight(), a);
        doc.AddMember("cutout", cutout, a);
    }
    PlatformFiles::addVendorId(doc, a);
    rapidjson::StringBuffer buffer;
    // The plain rapidjson Writer emits compact JSON with no whitespace.
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string NimboNative::btoaAtob(const std::string& text, bool encode) {
    if (encode) {
        std::string bytes;
        // Encoding needs every code point to fit in one byte, and otherwise returns "". Example:
        // "é" (U+00E9) becomes the byte 0xE9, then "6Q==".
        if (!utf8ToLatin1(text, bytes)) return std::string();
        return base64Encode(bytes);
    }
    // Empty input returns "" without decoding.
    if (text.empty()) return std::string();
    std::string bytes = base64Decode(text);
    std::string out;
    // Each decoded byte is a code point from 0 to 255, which takes at most two UTF-8 bytes.
    // Example: 0xE9 is written as C3 A9.
    out.reserve(bytes.size() * 2);
    char sequence[6];
    for (unsigned char b : bytes) out.append(sequence, utf8EncodeChar(b, sequence));
    return out;
}

}  // namespace nimbo
