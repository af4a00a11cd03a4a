#include "runtime/core/script/ScriptObject.h"

#include <JavaScriptCore/JavaScript.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptTasks.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/core/script/ScriptValueEncoding.h"

// The engine's call for memory held outside its heap; exported by the engine, not declared in
// its public headers.
extern "C" JS_EXPORT void JSReportExtraMemoryCost(JSContextRef ctx, size_t size);
// The engine's weak references to objects; exported by the engine, not declared in its public
// headers. A weak reference answers null once the collector found its object dead.
typedef struct OpaqueJSWeak* JSWeakRef;
extern "C" JS_EXPORT JSWeakRef JSWeakCreate(JSContextGroupRef group, JSObjectRef object);
extern "C" JS_EXPORT void JSWeakRelease(JSContextGroupRef group, JSWeakRef weak);
extern "C" JS_EXPORT JSObjectRef JSWeakGetObject(JSWeakRef weak);

namespace nimbo {

namespace {

struct Registry {
    Registry() {
        holderMap.max_load_factor(1.0f);
        bound.max_load_factor(1.0f);
    }
    std::unordered_map<JSValueRef, ScriptHolder*> holderMap;  // one holder per JS value
    std::unordered_set<ScriptObject*> bound;                  // natives that have a JS object
    std::vector<ScriptObject*> liveList;
    unsigned epoch = 0;
    ScriptHolder* holders = nullptr;  // every holder, newest first
};

Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

const char* const kInternedTexts[kInternedNameCount] = {
    "",       "name",  "prototype", "length",   "type",     "size",      "index",   "x",
    "y",      "width", "height",    "left",     "right",    "top",       "bottom",  "rangeMin",
    "rangeMax", "precision", "onOpen", "onSuccess", "onError", "onMsg", "onClose",
};
JSStringRef gInternedNames[kInternedNameCount];
bool gInternedMade = false;

// Hands an exception of a native-to-JS call to the engine's error report.
void reportCallException(JSContextRef ctx, JSValueRef exception) {
    if (ScriptEngine* engine = ScriptEngine::fromContext(ctx))
        engine->reportException(exception);
    else
        ScriptEngine::printException(ctx, exception);
}

}  // namespace

void makeInternedNames() {
    if (gInternedMade) return;
    for (unsigned i = 0; i < kInternedNameCount; ++i) gInternedNames[i] = JSStringCreateWithUTF8CString(kInternedTexts[i]);
    gInternedMade = true;
}

JSStringRef internedName(unsigned index) {
    if (index >= kInternedNameCount) return nullptr;
    makeInternedNames();
    return gInternedNames[index];
}

const char* internedNameText(unsigned index) { return index < kInternedNameCount ? kInternedTexts[index] : nullptr; }

// ---- counts and binding ----

void ScriptObject::reportMemoryCost(std::size_t bytes) const {
    if (scriptObject_ && scriptContext_ && bytes > 0) JSReportExtraMemoryCost(scriptContext_, bytes);
}

void ScriptObject::retain(ScriptObject* object) {
    if (!object) return;
    object->dropDeadScriptObject();
    if (object->protectCount_++ == 0 && object->scriptObject_)
        JSValueProtect(object->scriptContext_, object->scriptObject_);
    ++object->refCount_;
}

void ScriptObject::release(ScriptObject* object) {
    if (!object) return;
    if (object->protectCount_ > 0 && --object->protectCount_ == 0 && object->scriptObject_)
        JSValueUnprotect(object->scriptContext_, object->scriptObject_);
    object->releaseRef();
}

void ScriptObject::bind(JSContextRef ctx, ScriptObject* object, JSObjectRef jsObject) {
    object->scriptObject_ = jsObject;
    object->scriptContext_ = JSContextGetGlobalContext(ctx);
    object->weak_ = JSWeakCreate(JSContextGetGroup(object->scriptContext_), jsObject);
    // Owners that protect the object protect its new JS object as well (after an engine restart
    // an object can be owned, with protection, while it has no JS object).
    if (object->protectCount_ > 0) JSValueProtect(object->scriptContext_, jsObject);
    ++object->refCount_;
    registry().bound.insert(object);
}

void ScriptObject::createBinding(JSContextRef ctx, JSClassRef jsClass, ScriptObject* object) {
    if (!object || object->scriptObject_) return;
    JSObjectRef jsObject = JSObjectMake(ctx, jsClass, object);
    bind(ctx, object, jsObject);
    object->jsClass_ = jsClass;
}

void ScriptObject::createBinding(JSContextRef ctx, ScriptClass& scriptClass, ScriptObject* object) {
    createBinding(ctx, scriptClass.classRef(), object);
}

void ScriptObject::unbind(ScriptObject* object) {
    if (!object || !object->scriptObject_) return;
    JSObjectSetPrivate(object->scriptObject_, nullptr);
    if (object->protectCount_ > 0) JSValueUnprotect(object->scriptContext_, object->scriptObject_);
    if (object->weak_) JSWeakRelease(JSContextGetGroup(object->scriptContext_), object->weak_);
    object->weak_ = nullptr;
    object->scriptObject_ = nullptr;
    object->scriptContext_ = nullptr;
    object->jsClass_ = nullptr;

    Registry& r = registry();
    if (object->inLiveList_) {
        // Its place is known: the last entry moves into it. A search of the list for every
        // object made the engine's end (a reload) take the square of the objects handed out
        // in its last frames: 400,000 took half a minute.
        ScriptObject* last = r.liveList.back();
        r.liveList[object->liveIndex_] = last;
        last->liveIndex_ = object->liveIndex_;
        r.liveList.pop_back();
        object->inLiveList_ = false;
        release(object);
    }
    r.bound.erase(object);
    object->releaseRef();
}

// A JS object that the collector found dead is finalized only when its memory is swept, which
// may be much later, and the engine may refuse to clear the private pointer of such an object
// (JSObjectSetPrivate answers false): an engine stopped then finalizes it with the pointer of a
// native that unbind already released. So the pointer is trusted only while it names a bound
// native whose JS object this is.
void ScriptObject::finalize(JSObjectRef jsObject) {
    auto* object = static_cast<ScriptObject*>(JSObjectGetPrivate(jsObject));
    if (!object || !registry().bound.count(object)) return;
    if (object->scriptObject_ == jsObject) unbind(object);
}

// The collector finds a JS object dead at the end of a collection, but sweeps its memory (and
// runs the finalizer that unbinds the native) only later. A native still owned elsewhere (a
// buffer its context keeps bound) must not hand that object out again, or protect it, in
// between: the engine would use a dead object. It is unbound now and gets a new one.
void ScriptObject::dropDeadScriptObject() {
    if (!scriptObject_ || !weak_ || JSWeakGetObject(weak_)) return;
    ObjectRef<ScriptObject> keep(this);
    unbind(this);
}

JSObjectRef ScriptObject::toScript(JSContextRef ctx, ScriptObject* object) {
    if (!object) return nullptr;
    object->dropDeadScriptObject();
    Registry& r = registry();
    if (object->scriptObject_) {
        object->gcEpoch_ = r.epoch;
        return object->scriptObject_;
    }
    object->createScriptObject(ctx);
    if (!object->scriptObject_) return nullptr;
    if (!object->inLiveList_) {
        retain(object);
        object->liveIndex_ = r.liveList.size();
        r.liveList.push_back(object);
        object->inLiveList_ = true;
    }
    object->gcEpoch_ = r.epoch;
    return object->scriptObject_;
}

ScriptObject* ScriptObject::nativeOf(JSContextRef ctx, JSValueRef value) {
    if (!value || !JSValueIsObjectOfClass(ctx, value, ScriptClass::nativeRootClass())) return nullptr;
    return static_cast<ScriptObject*>(JSObjectGetPrivate(const_cast<JSObjectRef>(value)));
}

ScriptObject* ScriptObject::unwrap(JSContextRef ctx, JSValueRef value, ScriptClass& scriptClass) {
    if (!value) return nullptr;
    JSClassRef wanted = scriptClass.classRef();
    // The fast path of every binding call: a JS object made by createBinding is recognised by
    // its native (a bound native whose JS object it is) and the class recorded at binding,
    // without the engine's lock-taking class test.
    const ScriptValueEncoding& e = ScriptValueEncoding::current();
    if (e.known) {
        if (!e.isCell(ScriptValueEncoding::bitsOf(value))) return nullptr;
        auto* native = static_cast<ScriptObject*>(JSObjectGetPrivate(const_cast<JSObjectRef>(value)));
        if (!native) return nullptr;
        if (registry().bound.count(native) && native->scriptObject_ == value && native->jsClass_)
            return ScriptClass::derivesFrom(native->jsClass_, wanted) ? native : nullptr;
    }
    if (!JSValueIsObjectOfClass(ctx, value, wanted)) return nullptr;
    return static_cast<ScriptObject*>(JSObjectGetPrivate(const_cast<JSObjectRef>(value)));
}

ScriptObject* ScriptObject::fromScript(JSContextRef ctx, JSValueRef value) {
    if (!value || !JSValueIsObject(ctx, value)) return nullptr;
    if (ScriptObject* native = nativeOf(ctx, value)) {
        native->addRef();
        return native;
    }
    Registry& r = registry();
    auto it = r.holderMap.find(value);
    if (it != r.holderMap.end()) {
        it->second->addRef();
        return it->second;
    }
    if (JSObjectIsFunction(ctx, const_cast<JSObjectRef>(value))) return new CoreFunction(ctx, value);
    return new CoreObject(ctx, value);
}

void ScriptObject::unbindAll() {
    Registry& r = registry();
    while (!r.bound.empty()) unbind(*r.bound.begin());
}

size_t ScriptObject::boundCount() { return registry().bound.size(); }

// ---- calls into JavaScript ----

NativeValue ScriptObject::callFunction(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, uint8_t kind,
                                       int argc, const NativeValue* args) {
    JSValueRef local[8] = {};
    size_t count = argc > 0 ? static_cast<size_t>(argc) : 0;
    // Arguments past eight wait in native memory, where the collector does not look: each is
    // protected from the moment it is made (making the next may collect) until the call.
    const bool onHeap = count > 8;
    JSValueRef* argv = onHeap ? new JSValueRef[count] : local;
    for (size_t i = 0; i < count; ++i) {
        argv[i] = NativeValue::toScript(ctx, args[i]);
        if (onHeap) JSValueProtect(ctx, argv[i]);
    }
    JSValueRef exception = nullptr;
    ScriptTasks::Entry entry(ctx);
    JSValueRef result = JSObjectCallAsFunction(ctx, function, thisObject, count, argv, &exception);
    if (onHeap) {
        for (size_t i = 0; i < count; ++i) JSValueUnprotect(ctx, argv[i]);
        delete[] argv;
    }
    if (exception) {
        reportCallException(ctx, exception);
        result = nullptr;
    }
    return NativeValue::fromScriptAs(kind, ctx, result);
}

NativeValue ScriptObject::callMethod(uint8_t kind, const char* name, int argc, const NativeValue* args) {
    dropDeadScriptObject();
    if (!scriptObject_ || !scriptContext_ || !name) return NativeValue::undefined();
    JSStringRef s = JSStringCreateWithUTF8CString(name);
    JSValueRef fn = ScriptValue::getProperty(scriptContext_, scriptObject_, s);
    JSStringRelease(s);
    if (!ScriptValue::isFunction(scriptContext_, fn)) return NativeValue::undefined();
    // The call may drop the last owner of this object; keep it until the call returns.
    ObjectRef<ScriptObject> keep(this);
    JSGlobalContextRef ctx = scriptContext_;
    return callFunction(ctx, const_cast<JSObjectRef>(fn), scriptObject_, kind, argc, args);
}

NativeValue ScriptObject::callMethodByIndex(uint8_t kind, unsigned nameIndex, int argc, const NativeValue* args) {
    dropDeadScriptObject();
    if (!scriptObject_ || !scriptContext_) return NativeValue::undefined();
    JSStringRef name = internedName(nameIndex);
    if (!name) return NativeValue::undefined();
    JSValueRef fn = ScriptValue::getProperty(scriptContext_, scriptObject_, name);
    if (!ScriptValue::isFunction(scriptContext_, fn)) return NativeValue::undefined();
    ObjectRef<ScriptObject> keep(this);
    JSGlobalContextRef ctx = scriptContext_;
    return callFunction(ctx, const_cast<JSObjectRef>(fn), scriptObject_, kind, argc, args);
}

namespace {
void callAndDrop(ScriptObject* object, const char* name, int argc, NativeValue* args) {
    NativeValue result = object->callMethod(NativeValue::Undefined, name, argc, args);
    NativeValue::release(result);
    for (int i = 0; i < argc; ++i) NativeValue::release(args[i]);
}
void callAndDrop(ScriptObject* object, unsigned index, int argc, NativeValue* args) {
    NativeValue result = object->callMethodByIndex(NativeValue::Undefined, index, argc, args);
    NativeValue::release(result);
    for (int i = 0; i < argc; ++i) NativeValue::release(args[i]);
}
}  // namespace

void ScriptObject::callMethodString(const char* name, const char* s) {
    NativeValue args[1] = {NativeValue::makeString(s)};
    callAndDrop(this, name, 1, args);
}

void ScriptObject::callMethodStrings(unsigned nameIndex, const char* a, const char* b) {
    NativeValue args[2] = {NativeValue::makeString(a), NativeValue::makeString(b)};
    callAndDrop(this, nameIndex, 2, args);
}

void ScriptObject::callMethodStringValue(unsigned nameIndex, const char* s, const NativeValue& value) {
    NativeValue args[2] = {NativeValue::makeString(s), value};
    NativeValue result = callMethodByIndex(NativeValue::Undefined, nameIndex, 2, args);
    NativeValue::release(result);
    NativeValue::release(args[0]);
}

void ScriptObject::callMethodStringInt(const char* name, const char* s, int i) {
    NativeValue args[2] = {NativeValue::makeString(s), NativeValue::makeNumber(i)};
    callAndDrop(this, name, 2, args);
}

void ScriptObject::callMethodIntInt(const char* name, int a, int b) {
    NativeValue args[2] = {NativeValue::makeNumber(a), NativeValue::makeNumber(b)};
    callAndDrop(this, name, 2, args);
}

void ScriptObject::callMethodIntString(const char* name, int i, const char* s) {
    NativeValue args[2] = {NativeValue::makeNumber(i), NativeValue::makeString(s)};
    callAndDrop(this, name, 2, args);
}

void ScriptObject::callMethodRaw(const char* name, JSValueRef value) {
    NativeValue args[1] = {NativeValue::makeRaw(value)};
    callAndDrop(this, name, 1, args);
}

// ---- holders ----

ScriptHolder::ScriptHolder(JSContextRef ctx, JSValueRef value) {
    Registry& r = registry();
    next_ = r.holders;
    if (next_) next_->prev_ = this;
    r.holders = this;
    scriptContext_ = JSContextGetGlobalContext(ctx);
    r.holderMap[value] = this;
    JSValueProtect(ctx, value);
    scriptObject_ = const_cast<JSObjectRef>(value);
    protectCount_ = 1;
}

ScriptHolder::~ScriptHolder() {
    ScriptHolder::releaseScriptValue();
    Registry& r = registry();
    if (prev_) prev_->next_ = next_;
    else if (r.holders == this) r.holders = next_;
    if (next_) next_->prev_ = prev_;
}

void ScriptHolder::releaseScriptValue() {
    if (!scriptObject_) return;
    JSObjectRef value = scriptObject_;
    JSGlobalContextRef ctx = scriptContext_;
    auto& map = registry().holderMap;
    auto it = map.find(value);
    if (it != map.end() && it->second == this) map.erase(it);
    scriptObject_ = nullptr;
    scriptContext_ = nullptr;
    JSValueUnprotect(ctx, value);
}

void ScriptHolder::releaseAll() {
    Registry& r = registry();
    for (ScriptHolder* h = r.holders; h; h = h->next_) h->releaseScriptValue();
    r.holderMap.clear();
}

size_t ScriptHolder::holderCount() {
    size_t n = 0;
    for (ScriptHolder* h = registry().holders; h; h = h->next_) ++n;
    return n;
}

CoreObject* CoreObject::fromScript(JSContextRef ctx, JSValueRef value) {
    ScriptObject* object = ScriptObject::fromScript(ctx, value);
    if (!object) return nullptr;
    if (auto* holder = dynamic_cast<CoreObject*>(object)) return holder;
    object->releaseRef();
    return nullptr;
}

CoreFunction* CoreFunction::fromScript(JSContextRef ctx, JSValueRef value) {
    if (!ScriptValue::isFunction(ctx, value)) return nullptr;
    ScriptObject* object = ScriptObject::fromScript(ctx, value);
    if (!object) return nullptr;
    if (auto* holder = dynamic_cast<CoreFunction*>(object)) return holder;
    object->releaseRef();
    return nullptr;
}

NativeValue CoreFunction::call(uint8_t kind, ScriptObject* thisObject, int argc, const NativeValue* args) {
    if (!scriptObject_ || !scriptContext_) return NativeValue::undefined();
    ObjectRef<ScriptObject> keep(this);
    JSGlobalContextRef ctx = scriptContext_;
    JSObjectRef self = thisObject ? ScriptObject::toScript(ctx, thisObject) : nullptr;
    return callFunction(ctx, scriptObject_, self, kind, argc, args);
}

// ---- live list ----

void sweepLiveList() {
    Registry& r = registry();
    unsigned epoch = r.epoch;
    std::vector<ScriptObject*> expired;
    size_t kept = 0;
    for (ScriptObject* object : r.liveList) {
        if (epoch - object->gcEpoch_ > 4) {
            object->inLiveList_ = false;
            expired.push_back(object);
        } else {
            object->liveIndex_ = kept;
            r.liveList[kept++] = object;
        }
    }
    r.liveList.resize(kept);
    for (ScriptObject* object : expired) ScriptObject::release(object);
    ++r.epoch;
}

void clearLiveList() {
    Registry& r = registry();
    std::vector<ScriptObject*> listed;
    listed.swap(r.liveList);
    for (ScriptObject* object : listed) object->inLiveList_ = false;
    for (ScriptObject* object : listed) ScriptObject::release(object);
}

unsigned liveListEpoch() { return registry().epoch; }
void setLiveListEpoch(unsigned epoch) { registry().epoch = epoch; }
size_t liveListSize() { return registry().liveList.size(); }

}  // namespace nimbo
