#include "runtime/services/storage/WebStorage.h"

#include <memory>
#include <unordered_map>

#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/foundation/Url.h"
#include "runtime/core/script/CurrentRuntime.h"
#include "runtime/core/script/ScriptEngineHost.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/storage/LocalStorage.h"
#include "runtime/services/storage/SqliteStorage.h"

namespace nimbo {

namespace {

using SessionMap = std::unordered_map<std::string, std::string>;

struct State {
    // Node-based: a session map keeps its address while others are added.
    std::unordered_map<std::string, SessionMap> sessionRegistry;
    SessionMap* currentSession = nullptr;
    std::unique_ptr<StorageBackend> currentBackend;
    std::string identification;
};

State& state() {
    static State s;
    return s;
}

// The current runtime's mode; 0 (a web game) when there is none.
int runtimeMode() {
    ScriptEngineHost* runtime = currentRuntime();
    return runtime ? runtime->runtimeMode() : 0;
}

std::string identificationFor(const char* gameUrl) {
    if (runtimeMode() != 0) {
        return RuntimeOptions::getString("wx.identification");
    }
    Url url(gameUrl ? gameUrl : "");
    const char* host = url.isValid() ? url.host() : nullptr;
    return host ? std::string(host) : std::string();
}

}  // namespace

void WebStorage::open(const char* gameUrl) {
    State& s = state();
    s.identification = identificationFor(gameUrl);
    s.currentSession = &s.sessionRegistry[s.identification];

    std::string db = RuntimeOptions::getString("localStorageDb");
    if (!db.empty()) {
        std::string path = PlatformFiles::isAbsolutePath(db) ? db : FileUtils::shared().getWorkDirectory() + db;
        PlatformFiles::createParentDirectories(path);
        s.currentBackend = std::make_unique<SqliteStorage>(path);
    } else {
        s.currentBackend = std::make_unique<LocalStorage>(s.identification);
    }
}

void WebStorage::close() {
    State& s = state();
    s.currentSession = nullptr;
    s.currentBackend.reset();
    s.identification.clear();
}

void WebStorage::localSetItem(const std::string& key, const std::string& value) {
    if (StorageBackend* backend = state().currentBackend.get()) backend->setItem(key, value);
}

std::string WebStorage::localGetItem(const std::string& key, bool& missing) {
    missing = true;
    StorageBackend* backend = state().currentBackend.get();
    return backend ? backend->getItem(key, missing) : std::string();
}

void WebStorage::localRemoveItem(const std::string& key) {
    if (StorageBackend* backend = state().currentBackend.get()) backend->removeItem(key);
}

void WebStorage::localClear() {
    if (StorageBackend* backend = state().currentBackend.get()) backend->clear();
}

std::string WebStorage::localGetItemKeyList() {
    StorageBackend* backend = state().currentBackend.get();
    return backend ? backend->getItemKeyList() : std::string();
}

void WebStorage::sessionSetItem(const std::string& key, const std::string& value) {
    if (SessionMap* session = state().currentSession) (*session)[key] = value;
}

std::string WebStorage::sessionGetItem(const std::string& key, bool& missing) {
    missing = true;
    SessionMap* session = state().currentSession;
    if (!session) return {};
    auto it = session->find(key);
    if (it == session->end()) return {};
    missing = false;
    return it->second;
}

void WebStorage::sessionRemoveItem(const std::string& key) {
    if (SessionMap* session = state().currentSession) session->erase(key);
}

void WebStorage::sessionClear() {
    if (SessionMap* session = state().currentSession) session->clear();
}

bool WebStorage::isOpen() { return state().currentBackend != nullptr; }

const std::string& WebStorage::identification() { return state().identification; }

StorageBackend* WebStorage::currentBackend() { return state().currentBackend.get(); }

void WebStorage::resetForTesting() {
    close();
    state().sessionRegistry.clear();
}

}  // namespace nimbo
