#pragma once
// Delivery of IndexedDB results: each request's outcome becomes a task that calls one
// member of the request's callbacks object, with the callbacks object as `this`. The task
// keeps the callbacks object protected from collection and holds a reference on the
// database until it has run (or is dropped unrun). A missing member, or one that is not a
// function, is skipped.
//
// The tasks wait in one queue, in the order they were posted, with the page script's own
// steps (postCall: a cursor's next record, a transaction's end); each runs as a call of its
// own (the page's microtasks run after it). The main-thread queue runs them for at most
// kTurnBudgetSeconds a frame: a long walk over a cursor, or the results of thousands of
// requests, goes on in the next frames instead of holding one.
#include <cstdint>
#include <memory>
#include <string>

namespace nimbo {

class CoreFunction;
class IndexedDBDatabase;
class ScriptObject;

namespace IndexedDBRequest {

// How long the tasks may run in one frame (the clock's seconds).
constexpr double kTurnBudgetSeconds = 0.008;

// onSuccess("") or onError(false, error); a write whose turn's transaction failed after it
// ran (the flag `failed` set by the time the result is delivered) also gets onError(false,
// "UnknownError"). `error` names the web's error of a failed request.
void postDone(ScriptObject* callbacks, IndexedDBDatabase* database, bool ok,
              std::shared_ptr<const bool> failed = nullptr, const char* error = "UnknownError");
// onSuccess(text), with an ArrayBuffer of `bytes` as a second argument when there are any,
// or onError(false, "UnknownError").
void postText(ScriptObject* callbacks, IndexedDBDatabase* database, bool ok, const std::string& text,
              std::string bytes = std::string());
// onSuccess(count) or onError(false, "UnknownError").
void postCount(ScriptObject* callbacks, IndexedDBDatabase* database, bool ok, int64_t count);
// onUpgradeNeeded(database, stored version) when upgrading, then onSuccess(database), before
// which an upgrade the script did not take over is committed; with no database,
// onError(false, "UnknownError").
void postOpen(ScriptObject* callbacks, IndexedDBDatabase* database, bool upgradeNeeded,
              uint64_t storedVersion = 0);
// Calls the function without arguments after the tasks already waiting; false (nothing
// queued) without a function or a main-thread queue.
bool postCall(CoreFunction* function);
// Drops the tasks waiting, unrun (the runtime stops).
void dropPending();
// Whether a result for the connection waits to be delivered.
bool pendingFor(const IndexedDBDatabase* database);

}  // namespace IndexedDBRequest

}  // namespace nimbo
