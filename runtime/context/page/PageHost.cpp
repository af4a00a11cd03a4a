/*
 * Carries out the page loader's requests through the runtime. Fetches go to the runtime's network
 * with a PageFetchListener that owns the callback. Script files are read from local copies by the
 * runtime and run by its script engine. The page's parsed and loaded moments become calls on
 * nimbo_native. Without a runtime, loadScript fails through the listener; the runners and page
 * events do nothing or answer false.
 */
#include "runtime/context/page/PageHost.h"

#include "runtime/context/NativeContext.h"
#include "runtime/context/page/PageFetchListener.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/services/files/ResourceCache.h"
#include "runtime/services/net/Network.h"
#include "runtime/services/net/RequestInfo.h"

namespace nimbo {

void PageHost::loadScript(const std::string& url, std::unique_ptr<ScriptLoadCallback> callback) {
    auto* listener = new PageFetchListener(std::move(callback));
    // With no network the callback still hears the outcome: status 0 goes through onError (host
    // report, then onFailed). The listener is deleted here because no request took it.
    if (!runtime_ || !runtime_->network) {
        listener->onError(formatNetworkResultJson(url, "", 0));
        delete listener;
        return;
    }
    auto* info = new RequestInfo();
    info->url = url;
    info->method = RequestInfo::Get;
    // The fetch uses the network's default time-out; there is no per-script value.
    info->timeout = runtime_->network->defaultTimeout();
    runtime_->network->request(info, listener);
}

void PageHost::runScriptFile(const std::string& url) {
    if (!runtime_) return;
    std::string path, source;
    // A file that cannot be read is logged with the path the runtime gave and skipped, with no
    // error raised to script.
    if (!runtime_->readLocalScript(url, path, source)) {
        logError("%s does not exist.", path);
        return;
    }
    if (source.empty()) {
        logError("%s is empty.", path);
        return;
    }
    if (runtime_->scriptEngine) runtime_->scriptEngine->runScript(source, url, 0);
}

bool PageHost::runModuleFile(const std::string& url) {
    if (!runtime_) return false;
    std::string path, source;
    if (!runtime_->readLocalScript(url, path, source)) {
        logError("%s does not exist.", path);
        return false;
    }
    if (source.empty()) {
        // An empty module runs (it does nothing).
        logError("%s is empty.", path);
        // An empty module still answers true, so the loader goes on as if it ran.
        return true;
    }
    // False when there is no engine or the engine refuses the module.
    return runtime_->scriptEngine && runtime_->scriptEngine->runModule(source, url, 0);
}

bool PageHost::runInlineModule(const std::string& source, const std::string& url, int startLine) {
    return runtime_ && runtime_->scriptEngine && runtime_->scriptEngine->runModule(source, url, startLine);
}

void PageHost::runInlineScript(const std::string& source, const std::string& url, int startLine) {
    if (runtime_ && runtime_->scriptEngine) runtime_->scriptEngine->runScript(source, url, startLine);
}

void PageHost::onPageParsed() {
    if (!runtime_) return;
    if (CoreObject* native = runtime_->nimboNative()) {
        NativeValue result = native->callMethod(NativeValue::Undefined, "onHtmlParsed", 0, nullptr);
        NativeValue::release(result);
    }
}

void PageHost::onPageLoaded() {
    if (!runtime_) return;
    if (CoreObject* native = runtime_->nimboNative()) {
        NativeValue result = native->callMethod(NativeValue::Undefined, "onHtmlLoaded", 0, nullptr);
        NativeValue::release(result);
    }
    // onHtmlLoaded runs before the state moves to Starting.
    runtime_->setState(NativeContext::Starting);
}

void PageHost::logError(const char* format, const std::string& argument) {
    Log::print(Log::Error, format, argument.c_str());
}

}  // namespace nimbo
