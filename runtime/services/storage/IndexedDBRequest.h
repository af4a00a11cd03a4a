#pragma once
// Delivery of IndexedDB results: each request's outcome becomes a task on the main-thread
// queue that calls one member of the request's callbacks object, with the callbacks object
// as `this`. The task keeps the callbacks object protected from collection and holds a
// reference on the database until it has run (or is dropped unrun). A missing member, or
// one that is not a function, is skipped.
#include <cstdint>
#include <memory>
#include <string>

namespace nimbo {

class IndexedDBDatabase;
class ScriptObject;

namespace IndexedDBRequest {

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

}  // namespace IndexedDBRequest

}  // namespace nimbo
