#include "runtime/services/storage/IndexedDBBinding.h"

#include <JavaScriptCore/JavaScript.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/services/storage/IndexedDB.h"
#include "runtime/services/storage/IndexedDBRequest.h"

namespace nimbo {

namespace {

// The callbacks argument in its holder, with a reference that the caller drops after the
// request; none for anything but an object.
class CallbacksArg {
public:
    CallbacksArg(const ScriptCall& call, size_t i)
        : object_(ObjectRef<ScriptObject>::adopt(ScriptObject::fromScript(call.ctx, call.arg(i)))) {}
    ScriptObject* get() const { return object_.get(); }

private:
    ObjectRef<ScriptObject> object_;
};

// A value in its natural kind, a NaN number kept as NaN (a record stores it as it is, where
// native values elsewhere read NaN as 0).
NativeValue storedValue(JSContextRef ctx, JSValueRef v) {
    if (v && JSValueIsNumber(ctx, v)) return NativeValue::makeNumber(JSValueToNumber(ctx, v, nullptr));
    return NativeValue::fromScript(ctx, v);
}

// The page script hands a structured value over as {clone: its encoded text, bytes: [the
// ArrayBuffers or views of its binary data]}: the field keeps its encoding (encodeClone),
// the bytes copied once, straight from the script's buffers. Any other value is kept in
// its natural kind.
IndexedDBField fieldOf(JSContextRef ctx, JSValueRef value, std::string name) {
    IndexedDBField field;
    field.name = std::move(name);
    if (value && JSValueIsObject(ctx, value) && !JSValueIsArray(ctx, value)) {
        JSObjectRef object = const_cast<JSObjectRef>(value);
        JSValueRef text = ScriptValue::getProperty(ctx, object, "clone");
        if (text && JSValueIsString(ctx, text)) {
            std::string encoded = ScriptValue::stringOf(ctx, text);
            std::vector<std::string_view> blocks;
            JSValueRef list = ScriptValue::getProperty(ctx, object, "bytes");
            if (list && JSValueIsArray(ctx, list)) {
                JSObjectRef array = const_cast<JSObjectRef>(list);
                uint32_t count = ScriptValue::toUInt(ctx, ScriptValue::getProperty(ctx, array, "length"));
                for (uint32_t i = 0; i < count; ++i) {
                    JSValueRef block = ScriptValue::getPropertyAtIndex(ctx, array, i);
                    int type = ScriptValue::typedArrayType(ctx, block);
                    // Anything but binary data (a hole of a huge array, say) is no value the
                    // page script encoded: the property is left out.
                    if (type == kScriptNotTypedArray) return field;
                    ScriptValue::TypedArrayData data = ScriptValue::getTypedArrayData(ctx, block, type);
                    blocks.emplace_back(static_cast<const char*>(data.data ? data.data : ""),
                                        data.byteLength);
                }
            }
            field.clone = true;
            field.encoded = encodeClone(encoded, blocks);
            return field;
        }
    }
    field.value = storedValue(ctx, value);
    return field;
}

// A record argument: the object's enumerable properties in the engine's order, each value in
// its natural kind or as a structured value's encoding; released with the argument.
class RecordArg {
public:
    RecordArg(const ScriptCall& call, size_t i) {
        JSValueRef v = call.arg(i);
        if (!v || !JSValueIsObject(call.ctx, v)) return;
        JSObjectRef object = const_cast<JSObjectRef>(v);
        JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(call.ctx, object);
        size_t count = JSPropertyNameArrayGetCount(names);
        record_.reserve(count);
        for (size_t n = 0; n < count; ++n) {
            JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, n);
            JSValueRef value = JSObjectGetProperty(call.ctx, object, name, nullptr);
            record_.push_back(fieldOf(call.ctx, value, ScriptString::toStdString(name)));
        }
        JSPropertyNameArrayRelease(names);
    }
    ~RecordArg() {
        for (IndexedDBField& field : record_) NativeValue::release(field.value);
    }
    RecordArg(const RecordArg&) = delete;
    RecordArg& operator=(const RecordArg&) = delete;
    const IndexedDBRecord& get() const { return record_; }

private:
    IndexedDBRecord record_;
};

// A key argument: a number or string as itself, a structured key as its encoding; released
// with the argument.
class KeyArg {
public:
    KeyArg(const ScriptCall& call, size_t i) : field_(fieldOf(call.ctx, call.arg(i), std::string())) {}
    ~KeyArg() { NativeValue::release(field_.value); }
    KeyArg(const KeyArg&) = delete;
    KeyArg& operator=(const KeyArg&) = delete;
    const IndexedDBField& get() const { return field_; }

private:
    IndexedDBField field_;
};

// ---- functions of the constructor object ----

// The requested version: none (undefined) keeps the stored one; a number is truncated
// toward zero and must lie from 1 to 2^53 - 1, as for the script API, else it is refused.
bool versionArg(const ScriptCall& call, size_t i, uint64_t& version) {
    JSValueRef v = call.arg(i);
    version = 0;
    if (!v || JSValueIsUndefined(call.ctx, v)) return true;
    double number = std::trunc(call.toNumber(i));
    if (!(number >= 1 && number <= 9007199254740991.0)) return false;
    version = static_cast<uint64_t>(number);
    return true;
}

JSValueRef jsOpen(ScriptCall& call) {
    CallbacksArg callbacks(call, 2);
    uint64_t version = 0;
    // A refused version fails the open the way a refused name does.
    if (!versionArg(call, 1, version)) version = UINT64_MAX;
    IndexedDB::open(call.toString(0), version, callbacks.get());
    return call.undefined();
}

JSValueRef jsDeleteDatabase(ScriptCall& call) {
    return call.number(static_cast<double>(IndexedDB::deleteDatabase(call.toString(0))));
}

JSValueRef jsCmp(ScriptCall& call) { return call.number(IndexedDB::compare(call.toString(0), call.toString(1))); }

// post(fn): the page script's own step, run after the results already waiting (true), or
// false when it cannot be queued (the caller runs it another way).
JSValueRef jsPost(ScriptCall& call) {
    CoreFunction* function = CoreFunction::fromScript(call.ctx, call.arg(0));
    bool queued = IndexedDBRequest::postCall(function);
    if (function) function->releaseRef();
    return call.boolean(queued);
}

// ---- functions of database objects ----

JSValueRef jsCreateObjectStore(IndexedDBDatabase& db, ScriptCall& call) {
    std::vector<std::string> keyPaths;
    bool autoIncrement = false;
    JSValueRef options = call.arg(1);
    if (options && JSValueIsObject(call.ctx, options)) {
        JSObjectRef object = const_cast<JSObjectRef>(options);
        autoIncrement =
            ScriptValue::toBool(call.ctx, ScriptValue::getProperty(call.ctx, object, "autoIncrement"));
        JSValueRef keyPath = ScriptValue::getProperty(call.ctx, object, "keyPath");
        if (keyPath && JSValueIsString(call.ctx, keyPath)) keyPaths.push_back(ScriptValue::stringOf(call.ctx, keyPath));
    }
    return call.boolean(db.createObjectStore(call.toString(0), keyPaths, autoIncrement));
}

JSValueRef jsDeleteObjectStore(IndexedDBDatabase& db, ScriptCall& call) {
    db.deleteObjectStore(call.toString(0));
    return call.undefined();
}

JSValueRef jsCloseDatabase(IndexedDBDatabase& db, ScriptCall& call) {
    db.close();
    return call.undefined();
}

JSValueRef jsObjectStore(IndexedDBDatabase& db, ScriptCall& call) {
    return call.boolean(db.hasObjectStore(call.toString(0)));
}

// The stores' names as a JSON list.
JSValueRef jsObjectStoreNames(IndexedDBDatabase& db, ScriptCall& call) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writer.StartArray();
    for (const std::string& name : db.objectStoreNames())
        writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    writer.EndArray();
    return call.string(std::string(out.GetString(), out.GetSize()));
}

JSValueRef jsVersion(IndexedDBDatabase& db, ScriptCall& call) {
    return call.number(static_cast<double>(db.version()));
}

JSValueRef jsBeginTransaction(IndexedDBDatabase& db, ScriptCall& call) {
    return call.boolean(db.beginTransaction());
}

JSValueRef jsCommitTransaction(IndexedDBDatabase& db, ScriptCall& call) {
    return call.string(db.commitTransaction());
}

JSValueRef jsAbortTransaction(IndexedDBDatabase& db, ScriptCall& call) {
    db.abortTransaction();
    return call.undefined();
}

JSValueRef jsStoreInfo(IndexedDBDatabase& db, ScriptCall& call) {
    return call.string(db.storeInfo(call.toString(0)));
}

// store_generateKey(store): the generator's next key; store_generateKey(store, number): a
// key the page gave, which the generator moves past.
JSValueRef jsStoreGenerateKey(IndexedDBDatabase& db, ScriptCall& call) {
    JSValueRef given = call.arg(1);
    if (given && JSValueIsNumber(call.ctx, given)) {
        double number = call.toNumber(1);
        return call.number(db.generateKey(call.toString(0), &number));
    }
    return call.number(db.generateKey(call.toString(0), nullptr));
}

// store_add(store, callbacks, record) and store_put(store, callbacks, key column, record):
// false when the record's properties do not all fit columns of their own (nothing written).
JSValueRef jsStoreAdd(IndexedDBDatabase& db, ScriptCall& call) {
    CallbacksArg callbacks(call, 1);
    RecordArg record(call, 2);
    (void)call.toString(3);  // the key: converted as scripts expect, but records carry their own
    return call.boolean(db.add(call.toString(0), callbacks.get(), record.get()));
}

JSValueRef jsStoreClear(IndexedDBDatabase& db, ScriptCall& call) {
    CallbacksArg callbacks(call, 1);
    db.clear(call.toString(0), callbacks.get());
    return call.undefined();
}

JSValueRef jsStoreCount(IndexedDBDatabase& db, ScriptCall& call) {
    CallbacksArg callbacks(call, 1);
    db.count(call.toString(0), callbacks.get(), call.toString(2));
    return call.undefined();
}

JSValueRef jsStoreGet(IndexedDBDatabase& db, ScriptCall& call) {
    CallbacksArg callbacks(call, 1);
    KeyArg key(call, 3);
    db.get(call.toString(0), callbacks.get(), call.toString(2), key.get());
    return call.undefined();
}

JSValueRef jsStoreGetKeyPath(IndexedDBDatabase& db, ScriptCall& call) {
    return call.string(db.getKeyPath(call.toString(0)));
}

JSValueRef jsStorePut(IndexedDBDatabase& db, ScriptCall& call) {
    CallbacksArg callbacks(call, 1);
    RecordArg record(call, 3);
    (void)call.toString(4);  // the key: converted as scripts expect, but records carry their own
    return call.boolean(db.put(call.toString(0), callbacks.get(), call.toString(2), record.get()));
}

JSValueRef jsStoreDelete(IndexedDBDatabase& db, ScriptCall& call) {
    CallbacksArg callbacks(call, 1);
    KeyArg key(call, 2);
    db.deleteRecord(call.toString(0), callbacks.get(), key.get());
    return call.undefined();
}

// store_createIndex(store, index, key path, unique): "", or the name of the web's error.
JSValueRef jsStoreCreateIndex(IndexedDBDatabase& db, ScriptCall& call) {
    return call.string(db.createIndex(call.toString(0), call.toString(1), call.toString(2), call.toBool(3)));
}

JSValueRef jsStoreDeleteIndex(IndexedDBDatabase& db, ScriptCall& call) {
    return call.boolean(db.deleteIndex(call.toString(0), call.toString(1)));
}

JSValueRef jsStoreUnindexed(IndexedDBDatabase& db, ScriptCall& call) {
    return call.boolean(db.unindexedRecords(call.toString(0), call.toString(1)));
}

// store_setIndexValue(store, column, key, value): "", or the name of the web's error.
JSValueRef jsStoreSetIndexValue(IndexedDBDatabase& db, ScriptCall& call) {
    KeyArg key(call, 2);
    KeyArg value(call, 3);
    return call.string(db.setIndexValue(call.toString(0), call.toString(1), key.get(), value.get()));
}

JSValueRef jsStoreOpenKeyCursor(IndexedDBDatabase& db, ScriptCall& call) {
    CallbacksArg callbacks(call, 1);
    db.openKeyCursor(call.toString(0), callbacks.get(), call.toString(2));
    return call.undefined();
}

JSValueRef jsStoreOpenCursor(IndexedDBDatabase& db, ScriptCall& call) {
    CallbacksArg callbacks(call, 1);
    db.openCursor(call.toString(0), callbacks.get());
    return call.undefined();
}

}  // namespace

ScriptClass& IndexedDBDatabase::scriptClass() {
    static ScriptClass cls("indexedDB",
                           {
                               {"db_createObjectStore", bindMethod<IndexedDBDatabase, jsCreateObjectStore>},
                               {"db_deleteObjectStore", bindMethod<IndexedDBDatabase, jsDeleteObjectStore>},
                               {"db_close", bindMethod<IndexedDBDatabase, jsCloseDatabase>},
                               {"trans_objectStore", bindMethod<IndexedDBDatabase, jsObjectStore>},
                               {"store_add", bindMethod<IndexedDBDatabase, jsStoreAdd>},
                               {"store_clear", bindMethod<IndexedDBDatabase, jsStoreClear>},
                               {"store_count", bindMethod<IndexedDBDatabase, jsStoreCount>},
                               {"store_get", bindMethod<IndexedDBDatabase, jsStoreGet>},
                               {"store_getKeyPath", bindMethod<IndexedDBDatabase, jsStoreGetKeyPath>},
                               {"store_put", bindMethod<IndexedDBDatabase, jsStorePut>},
                               {"store_delete", bindMethod<IndexedDBDatabase, jsStoreDelete>},
                               {"store_createIndex", bindMethod<IndexedDBDatabase, jsStoreCreateIndex>},
                               {"store_deleteIndex", bindMethod<IndexedDBDatabase, jsStoreDeleteIndex>},
                               {"store_setIndexValue", bindMethod<IndexedDBDatabase, jsStoreSetIndexValue>},
                               {"store_unindexed", bindMethod<IndexedDBDatabase, jsStoreUnindexed>},
                               {"store_openKeyCursor", bindMethod<IndexedDBDatabase, jsStoreOpenKeyCursor>},
                               {"store_openCursor", bindMethod<IndexedDBDatabase, jsStoreOpenCursor>},
                               {"db_objectStoreNames", bindMethod<IndexedDBDatabase, jsObjectStoreNames>},
                               {"db_version", bindMethod<IndexedDBDatabase, jsVersion>},
                               {"trans_begin", bindMethod<IndexedDBDatabase, jsBeginTransaction>},
                               {"trans_commit", bindMethod<IndexedDBDatabase, jsCommitTransaction>},
                               {"trans_abort", bindMethod<IndexedDBDatabase, jsAbortTransaction>},
                               {"store_info", bindMethod<IndexedDBDatabase, jsStoreInfo>},
                               {"store_generateKey", bindMethod<IndexedDBDatabase, jsStoreGenerateKey>},
                           });
    return cls;
}

void registerIndexedDB(JSContextRef ctx, JSObjectRef target) {
    ScriptClass& cls = IndexedDBDatabase::scriptClass();
    if (!target) {
        cls.classRef();
        return;
    }
    JSObjectRef constructor = cls.install(ctx, target);
    static const ScriptFunctionEntry functions[] = {
        {"open", bindFunction<jsOpen>},
        {"deleteDatabase", bindFunction<jsDeleteDatabase>},
        {"cmp", bindFunction<jsCmp>},
        {"post", bindFunction<jsPost>},
    };
    ScriptValue::defineFunctions(ctx, constructor, functions, sizeof functions / sizeof functions[0]);
}

}  // namespace nimbo
