#include "runtime/services/storage/IndexedDBRequest.h"

#include <JavaScriptCore/JavaScript.h>

#include <deque>
#include <functional>
#include <utility>

#include "platform/foundation/Clock.h"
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
    // The second argument: the bytes beside a text, the stored version of an upgrade, the
    // error of a failure.
    std::shared_ptr<std::string> bytes;
    double number = -1;
    const char* error = nullptr;
    std::shared_ptr<const bool> failed;
    bool settleUpgrade = false;

    // The bytes as an ArrayBuffer that owns them (none when there are none): they are not
    // copied again on their way to the page.
    JSObjectRef bytesBuffer(JSContextRef ctx) const {
        if (!ctx || !bytes || bytes->empty()) return nullptr;
        auto* owner = new std::shared_ptr<std::string>(bytes);
        JSObjectRef buffer = JSObjectMakeArrayBufferWithBytesNoCopy(
            ctx, (*owner)->data(), (*owner)->size(),
            [](void*, void* context) { delete static_cast<std::shared_ptr<std::string>*>(context); }, owner,
            nullptr);
        if (!buffer) delete owner;
        return buffer;
    }

    void operator()() const {
        if (settleUpgrade && database) database->settleUpgrade();
        ScriptObject* target = callbacks.get();
        if (!target) return;
        // A write outside a transaction is reported once the file holds it.
        if (failed && !*failed) IndexedDB::commitTurnWrites();
        bool lost = failed && *failed;
        const char* name = lost ? "onError" : member;
        NativeValue arguments[2] = {NativeValue::undefined(), NativeValue::undefined()};
        int count = 1;
        switch (lost ? Payload::False : payload) {
            case Payload::Empty:
                arguments[0] = NativeValue::makeString("");
                break;
            case Payload::Text:
                arguments[0] = NativeValue::makeString(text);
                if (JSObjectRef buffer = bytesBuffer(target->scriptContext())) {
                    arguments[1] = NativeValue::makeRaw(buffer);
                    count = 2;
                }
                break;
            case Payload::Count:
                arguments[0] = NativeValue::makeNumber(static_cast<double>(number));
                break;
            case Payload::Database:
                arguments[0] = NativeValue::makeObject(database.get());
                if (number >= 0) {
                    arguments[1] = NativeValue::makeNumber(number);
                    count = 2;
                }
                break;
            case Payload::False:
                arguments[0] = NativeValue::makeBool(false);
                arguments[1] = NativeValue::makeString(lost || !error ? "UnknownError" : error);
                count = 2;
                break;
        }
        NativeValue result = target->callMethod(NativeValue::Undefined, name, count, arguments);
        NativeValue::release(result);
        for (NativeValue& argument : arguments) NativeValue::release(argument);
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

// The tasks waiting, in order. Main thread only.
struct Pending {
    std::deque<std::function<void()>> tasks;
    bool scheduled = false;  // a run of them is in the main-thread queue
    bool running = false;    // a run is under way: it takes what is posted meanwhile
};

Pending& pending() {
    static Pending p;
    return p;
}

void schedule(bool nextFrame);

// Runs the tasks in order, those they post included, until none is left or the frame's
// budget is spent; the rest go on in the next frame (not in a later batch of this frame's
// drain, which would spend a second share).
void runPending() {
    Pending& p = pending();
    p.scheduled = false;
    p.running = true;
    const double start = foundation::now();
    while (!p.tasks.empty()) {
        std::function<void()> task = std::move(p.tasks.front());
        p.tasks.pop_front();
        task();
        if (!p.tasks.empty() && foundation::now() - start >= kTurnBudgetSeconds) break;
    }
    p.running = false;
    if (!p.tasks.empty()) schedule(true);
}

// Forgets that a run is scheduled when the main-thread queue drops it unrun (it was
// destroyed), so that the next post schedules one again.
struct ScheduledRun {
    bool ran = false;
    ~ScheduledRun() {
        if (!ran) pending().scheduled = false;
    }
};

void schedule(bool nextFrame) {
    Pending& p = pending();
    if (p.scheduled || p.running) return;
    p.scheduled = true;
    auto run = std::make_shared<ScheduledRun>();
    auto callback = [run] {
        run->ran = true;
        runPending();
    };
    if (nextFrame)
        AsyncTaskManager::runOnMainThreadLater(callback);
    else
        AsyncTaskManager::runOnMainThread(callback);
}

// Without a main-thread queue nothing would ever run the task: it is dropped.
void queue(std::function<void()> task) {
    if (!AsyncTaskManager::exists()) return;
    pending().tasks.push_back(std::move(task));
    schedule(false);
}

void post(Delivery d) {
    if (!d.callbacks && !d.settleUpgrade) return;  // nothing to call
    queue(std::move(d));
}

}  // namespace

void postDone(ScriptObject* callbacks, IndexedDBDatabase* database, bool ok,
              std::shared_ptr<const bool> failed, const char* error) {
    Delivery d = delivery(callbacks, database, ok, Payload::Empty);
    d.failed = std::move(failed);
    d.error = error;
    post(std::move(d));
}

void postText(ScriptObject* callbacks, IndexedDBDatabase* database, bool ok, const std::string& text,
              std::string bytes) {
    Delivery d = delivery(callbacks, database, ok, Payload::Text);
    if (ok) {
        d.text = text;
        if (!bytes.empty()) d.bytes = std::make_shared<std::string>(std::move(bytes));
    }
    post(std::move(d));
}

void postCount(ScriptObject* callbacks, IndexedDBDatabase* database, bool ok, int64_t count) {
    Delivery d = delivery(callbacks, database, ok, Payload::Count);
    d.number = static_cast<double>(count);
    post(std::move(d));
}

void postOpen(ScriptObject* callbacks, IndexedDBDatabase* database, bool upgradeNeeded,
              uint64_t storedVersion) {
    if (!database) {
        post(delivery(callbacks, nullptr, false, Payload::False));
        return;
    }
    if (upgradeNeeded) {
        Delivery upgrade = delivery(callbacks, database, true, Payload::Database);
        upgrade.member = "onUpgradeNeeded";
        upgrade.number = static_cast<double>(storedVersion);
        post(std::move(upgrade));
    }
    Delivery success = delivery(callbacks, database, true, Payload::Database);
    success.settleUpgrade = upgradeNeeded;
    post(std::move(success));
}

bool postCall(CoreFunction* function) {
    if (!function || !AsyncTaskManager::exists()) return false;
    ScriptRef<CoreFunction> held(function);
    queue([held] {
        NativeValue result = held->call(NativeValue::Undefined, nullptr, 0, nullptr);
        NativeValue::release(result);
    });
    return true;
}

bool pendingFor(const IndexedDBDatabase* database) {
    for (const std::function<void()>& task : pending().tasks) {
        const Delivery* delivery = task.target<Delivery>();
        if (delivery && delivery->database.get() == database) return true;
    }
    return false;
}

void dropPending() {
    std::deque<std::function<void()>> dropped;
    dropped.swap(pending().tasks);
    // What they hold is released here, on the way out.
}

}  // namespace nimbo::IndexedDBRequest
