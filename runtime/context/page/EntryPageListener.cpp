/*
 * Starts the entry page's request and handles its outcome. loadEntryPage sends a GET for the
 * option Entry and gives a new listener to the network. onHeader stores the status, and onSuccess
 * relies on it: a status never stored stays 0 and counts as a failure. A 200 page is launched with
 * its location, becomes the resource cache's base URL and opens the web storage, and is then
 * parsed by the runtime's DomParser. Any other ending puts the runtime in LoadFailed with the
 * result JSON.
 */
#include "runtime/context/page/EntryPageListener.h"

#include "platform/foundation/JsonDocument.h"
#include "rapidjson/document.h"
#include "runtime/context/NativeContext.h"
#include "runtime/context/page/DomParser.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/services/files/ResourceCache.h"
#include "runtime/services/net/Network.h"
#include "runtime/services/net/RequestInfo.h"
#include "runtime/services/storage/WebStorage.h"

namespace nimbo {

void EntryPageListener::loadEntryPage(NativeContext* runtime) {
    // Without a runtime or a network nothing is requested, and the runtime's state does not
    // change.
    if (!runtime || !runtime->network) return;
    std::string url = RuntimeOptions::getString("Entry");
    if (url.empty()) {
        Log::print(Log::Warning, "no entry page: the option Entry is not set");
        return;
    }
    auto* info = new RequestInfo();
    info->url = url;
    info->method = RequestInfo::Get;
    int timeout = RuntimeOptions::getInt("loadingTimeout", 0);
    // A zero or negative option becomes 0; for example, -5 gives 0.
    info->timeout = timeout > 0 ? static_cast<std::uint64_t>(timeout) : 0;
    runtime->network->request(info, new EntryPageListener(runtime));
}

void EntryPageListener::onSuccess(RequestInfo* info, const std::string& path) {
    std::string url = info ? info->url : std::string();
    if (status_ != 200) {
        // A non-200 answer is turned into the same result JSON a failure carries, so both end the
        // same way in onError.
        onError(formatNetworkResultJson(url, path, status_));
        return;
    }
    // The request went out without the entry's fragment (no request carries one); the page's
    // location keeps it, as a browser's does, unless a redirect named a fragment of its own.
    std::string location = url;
    const std::string entry = RuntimeOptions::getString("Entry");
    const std::size_t fragment = entry.find('#');
    if (fragment != std::string::npos && location.find('#') == std::string::npos) location += entry.substr(fragment);
    if (CoreObject* native = runtime_->nimboNative()) native->callMethodString("launch", location.c_str());
    if (runtime_->isDebug()) Log::print(Log::Info, "game url: %s", url.c_str());
    if (ResourceCache* cache = runtime_->resourceCache()) cache->setBaseUrl(url.c_str());
    WebStorage::open(url.c_str());
    // Parsing comes last, after the base URL and the storage have been set for this url.
    if (runtime_->domParserObject) runtime_->domParserObject->parse(url, path);
}

void EntryPageListener::onError(const std::string& resultJson) {
    rapidjson::Document json;
    // The JSON is read only for the log: a missing or mistyped "url" or "code" leaves "" or 0, and
    // setState still gets the full text.
    foundation::parseJsonDocument(json, resultJson);
    std::string url;
    int code = 0;
    if (json.IsObject()) {
        if (json.HasMember("url") && json["url"].IsString()) url = json["url"].GetString();
        if (json.HasMember("code") && json["code"].IsNumber()) code = json["code"].GetInt();
    }
    Log::print(Log::Error, "Downloading %s FAILED. errorCode: %d", url.c_str(), code);
    runtime_->setState(NativeContext::LoadFailed, resultJson.c_str());
}

void EntryPageListener::onTimeout(const std::string& resultJson) {
    runtime_->setState(NativeContext::LoadFailed, resultJson.c_str());
}

}  // namespace nimbo
