/*
 * Implements the static facade over one process-wide State. open picks an identification from the
 * runtime option or the game URL, binds the session map registered under it, and creates either a
 * SQLite or a user-defaults backend. Each local and session call reads that State, and writes and
 * removals do nothing while no backend or session is bound. Local writes and removals read the old
 * value first, so the running total in localBytes moves by the difference; session writes do the
 * same with the session's own counter. close drops the backend and the session pointer but keeps
 * the registry, so reopening the same identification finds the earlier session items.
 */
#include "runtime/services/storage/WebStorage.h"

#include <algorithm>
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

// One identification's sessionStorage. bytes mirrors the summed sizes of the keys and values in
// items, so quota checks need not rescan the map.
struct Session {
    SessionMap items;
    std::size_t bytes = 0;  // of its keys and values
};

struct State {
    // Node-based: a session keeps its address while others are added.
    std::unordered_map<std::string, Session> sessionRegistry;
    // Points into sessionRegistry and stays valid while the registry only grows. resetForTesting,
    // the only code that erases entries, calls close first, which clears this pointer.
    Session* currentSession = nullptr;
    std::unique_ptr<StorageBackend> currentBackend;
    // Running byte count of the backend's keys and values. It is seeded from usedBytes at open so
    // quota checks need not ask the backend for a total on every write.
    std::size_t localBytes = 0;
    std::string identification;
};

// Whether a store holding `used` bytes may replace an item of `before` bytes (0: a new
// key) with one of `after` bytes.
bool withinQuota(std::size_t used, std::size_t before, std::size_t after) {
    // A write that does not grow the store always passes; otherwise the store after the swap must
    // fit. For example, with used 100, replacing a 30-byte item with 50 bytes checks 100 - 30 + 50
    // = 120 against the quota.
    return after <= before || used - before + after <= WebStorage::kQuotaBytes;
}

State& state() {
    // A function-local static is built on first use, so any function here can reach the State
    // without depending on static initialization order.
    static State s;
    return s;
}

// The current runtime's mode; 0 (a web game) when there is none.
int runtimeMode() {
    ScriptEngineHost* runtime = currentRuntime();
    return runtime ? runtime->runtimeMode() : 0;
}

std::string identificationFor(const char* gameUrl) {
    // Any non-zero mode takes the identification from the option, and gameUrl is not consulted.
    if (runtimeMode() != 0) {
        return RuntimeOptions::getString("wx.identification");
    }
    // A null URL is read as empty. An invalid URL or one without a host gives the empty
    // identification, so all such games share the session registered under that empty name.
    Url url(gameUrl ? gameUrl : "");
    const char* host = url.isValid() ? url.host() : nullptr;
    return host ? std::string(host) : std::string();
}

}  // namespace

// Ties the write quota to the limit the SQLite store reports, so changing one constant without the
// other fails the build.
static_assert(WebStorage::kQuotaBytes == static_cast<std::size_t>(SqliteStorage::kLimitSize) * 1024,
              "the quota is the limit that the key list reports");

void WebStorage::open(const char* gameUrl) {
    State& s = state();
    s.identification = identificationFor(gameUrl);
    // operator[] creates an empty session the first time an identification opens and returns the
    // existing one afterwards, which is how session items outlive close.
    s.currentSession = &s.sessionRegistry[s.identification];

    std::string db = RuntimeOptions::getString("localStorageDb");
    if (!db.empty()) {
        // A relative option is appended to the working directory, and its parent directories are
        // created before the database is opened on that path.
        std::string path = PlatformFiles::isAbsolutePath(db) ? db : FileUtils::shared().getWorkDirectory() + db;
        PlatformFiles::createParentDirectories(path);
        s.currentBackend = std::make_unique<SqliteStorage>(path);
    } else {
        s.currentBackend = std::make_unique<LocalStorage>(s.identification);
    }
    // Existing data is counted once here. A store already over the quota stays readable, and only
    // writes that grow it are refused.
    s.localBytes = s.currentBackend->usedBytes();
}

void WebStorage::close() {
    State& s = state();
    s.currentSession = nullptr;
    s.currentBackend.reset();
    s.localBytes = 0;
    s.identification.clear();
}

bool WebStorage::localSetItem(const std::string& key, const std::string& value) {
    State& s = state();
    StorageBackend* backend = s.currentBackend.get();
    // With no backend the write reports success, not a quota refusal.
    if (!backend) return true;
    bool missing = true;
    std::size_t before = backend->getItem(key, missing).size();
    // An existing entry counts its key plus its value, and an absent key counts 0, so a new key
    // pays for its own key bytes. For example, key "a" holding "xyz" gives before 4, and setting
    // it to "hello" gives after 6.
    before = missing ? 0 : key.size() + before;
    std::size_t after = key.size() + value.size();
    if (!withinQuota(s.localBytes, before, after)) return false;
    backend->setItem(key, value);
    // The count changes only after the backend write, so a refused write leaves it untouched.
    s.localBytes = s.localBytes - before + after;
    return true;
}

std::string WebStorage::localGetItem(const std::string& key, bool& missing) {
    missing = true;
    StorageBackend* backend = state().currentBackend.get();
    return backend ? backend->getItem(key, missing) : std::string();
}

void WebStorage::localRemoveItem(const std::string& key) {
    State& s = state();
    StorageBackend* backend = s.currentBackend.get();
    if (!backend) return;
    bool missing = true;
    // The old value is read before removal so the number of bytes leaving the count is known.
    std::size_t before = backend->getItem(key, missing).size();
    backend->removeItem(key);
    // std::min clamps at zero so the unsigned count cannot wrap.
    if (!missing) s.localBytes -= std::min(s.localBytes, key.size() + before);
}

void WebStorage::localClear() {
    State& s = state();
    if (StorageBackend* backend = s.currentBackend.get()) backend->clear();
    // The count resets even when no backend is open.
    s.localBytes = 0;
}

std::string WebStorage::localGetItemKeyList() {
    StorageBackend* backend = state().currentBackend.get();
    return backend ? backend->getItemKeyList() : std::string();
}

std::vector<std::string> WebStorage::localKeys() {
    StorageBackend* backend = state().currentBackend.get();
    return backend ? backend->keys() : std::vector<std::string>();
}

bool WebStorage::sessionSetItem(const std::string& key, const std::string& value) {
    Session* session = state().currentSession;
    if (!session) return true;
    auto it = session->items.find(key);
    // The same accounting as localSetItem, but the old size comes from a single map lookup.
    std::size_t before = it == session->items.end() ? 0 : key.size() + it->second.size();
    std::size_t after = key.size() + value.size();
    if (!withinQuota(session->bytes, before, after)) return false;
    session->items[key] = value;
    session->bytes = session->bytes - before + after;
    return true;
}

std::string WebStorage::sessionGetItem(const std::string& key, bool& missing) {
    missing = true;
    Session* session = state().currentSession;
    if (!session) return {};
    auto it = session->items.find(key);
    if (it == session->items.end()) return {};
    missing = false;
    return it->second;
}

void WebStorage::sessionRemoveItem(const std::string& key) {
    Session* session = state().currentSession;
    if (!session) return;
    auto it = session->items.find(key);
    if (it == session->items.end()) return;
    // The key and value sizes come from the stored entry itself, which its insert added to bytes.
    session->bytes -= key.size() + it->second.size();
    session->items.erase(it);
}

void WebStorage::sessionClear() {
    if (Session* session = state().currentSession) {
        session->items.clear();
        session->bytes = 0;
    }
}

std::vector<std::string> WebStorage::sessionKeys() {
    std::vector<std::string> list;
    if (Session* session = state().currentSession) {
        list.reserve(session->items.size());
        // Keys follow the unordered_map's iteration order, which is unspecified and may change
        // after inserts.
        for (const auto& entry : session->items) list.push_back(entry.first);
    }
    return list;
}

bool WebStorage::isOpen() { return state().currentBackend != nullptr; }

const std::string& WebStorage::identification() { return state().identification; }

StorageBackend* WebStorage::currentBackend() { return state().currentBackend.get(); }

void WebStorage::resetForTesting() {
    // close runs first so currentSession no longer points into the registry that is about to be
    // cleared.
    close();
    state().sessionRegistry.clear();
}

}  // namespace nimbo
