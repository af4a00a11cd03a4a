#include "runtime/services/storage/IndexedDBRequest.h"

#include <utility>

#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/storage/IndexedDB.h"

namespace nimbo::IndexedDBRequest {

namespace {

enum class Payload { Empty, Text, Count, Database, False };

// Everything a delivery task owns; copying it takes new references, dropping it releases
// them, so a task that never runs leaks nothing.
struct Delivery {
    ScriptRef<ScriptObject> callbacks;
    ObjectRef<IndexedDBDatabase> database;
    const char* member = "onSuccess";
    Payload payload = Payload::Empty;
    std::string text;
    int64_t count = 0;
    std::shared_ptr<const bool> failed;

    void operator()() const {
        ScriptObject* target = callbacks.get();
        if (!target) return;
        bool lost = failed && *failed;
        const char* name = lost ? "onError" : member;
        NativeValue argument;
        switch (lost ? Payload::False : payload) {
            case Payload::Empty: argument = NativeValue::makeString(""); break;
            case Payload::Text: argument = NativeValue::makeString(text); break;
            case Payload::Count: argument = NativeValue::makeNumber(static_cast<double>(count)); break;
            case Payload::Database: argument = NativeValue::makeObject(database.get()); break;
            case Payload::False: argument = NativeValue::makeBool(false); break;
        }
        NativeValue result = target->callMethod(NativeValue::Undefined, name, 1, &argument);
        NativeValue::release(result);
        NativeValue::release(argument);
    }
};

Delivery delivery(ScriptObject* callbacks, IndexedDBDatabase* database, bool ok, Payload payload) {
    Delivery d;
    d.callbacks = callbacks;
    d.database.reset(database);
    if (ok) {
        d.payload = payload;
    } else {
        d.member = "onError";
        d.payload = Payload::False;
    }
    return d;
}

void post(Delivery d) { AsyncTaskManager::runOnMainThread(std::move(d)); }

}  // namespace

void postDone(ScriptObject* callbacks, IndexedDBDatabase* database, bool ok, std::shared_ptr<const bool> failed) {
    Delivery d = delivery(callbacks, database, ok, Payload::Empty);
    d.failed = std::move(failed);
    post(std::move(d));
}

void postText(ScriptObject* callbacks, IndexedDBDatabase* database, bool ok, const std::string& text) {
    Delivery d = delivery(callbacks, database, ok, Payload::Text);
    if (ok) d.text = text;
    post(std::move(d));
}

void postCount(ScriptObject* callbacks, IndexedDBDatabase* database, bool ok, int64_t count) {
    Delivery d = delivery(callbacks, database, ok, Payload::Count);
    d.count = count;
    post(std::move(d));
}

void postOpen(ScriptObject* callbacks, IndexedDBDatabase* database, bool upgradeNeeded) {
    if (!database) {
        post(delivery(callbacks, nullptr, false, Payload::False));
        return;
    }
    if (upgradeNeeded) {
        Delivery upgrade = delivery(callbacks, database, true, Payload::Database);
        upgrade.member = "onUpgradeNeeded";
        post(std::move(upgrade));
    }
    post(delivery(callbacks, database, true, Payload::Database));
}

}  // namespace nimbo::IndexedDBRequest
