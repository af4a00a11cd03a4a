#pragma once
// Delivery of IndexedDB results: each request's outcome becomes a task on the main-thread
// queue that calls one member of the request's callbacks object with one argument, with the
// callbacks object as `this`. The task keeps the callbacks object protected from collection
// and holds a reference on the database until it has run (or is dropped unrun). A missing
// member, or one that is not a function, is skipped.
#include <cstdint>
#include <memory>
#include <string>

namespace nimbo {

class IndexedDBDatabase;
class ScriptObject;

namespace IndexedDBRequest {

// onSuccess("") or onError(false); a write whose transaction failed after it ran (the
// flag `failed` set by the time the result is delivered) also gets onError(false).
void postDone(ScriptObject* callbacks, IndexedDBDatabase* database, bool ok,
              std::shared_ptr<const bool> failed = nullptr);
// onSuccess(text) or onError(false).
void postText(ScriptObject* callbacks, IndexedDBDatabase* database, bool ok, const std::string& text);
// onSuccess(count) or onError(false).
void postCount(ScriptObject* callbacks, IndexedDBDatabase* database, bool ok, int64_t count);
// onUpgradeNeeded(database) when upgrading, then onSuccess(database); with no database,
// onError(false).
void postOpen(ScriptObject* callbacks, IndexedDBDatabase* database, bool upgradeNeeded);

}  // namespace IndexedDBRequest

}  // namespace nimbo
