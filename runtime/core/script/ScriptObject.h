#pragma once
// ScriptObject: base of every native object that JavaScript can see, and of the holders
// (CoreObject, CoreFunction) through which native code keeps JS values.
//
// Lifetimes are explicit counts:
// - refCount counts owners (native owners, the binding while bound, the live list while it
//   lists the object); at 0 the object deletes itself.
// - protectCount counts the owners that also keep the JS object alive; while it is above 0 the
//   JS object is protected from garbage collection.
// A native object gets its JS object lazily, on the first toScript. A JS object made for a
// native stays protected for five frame sweeps after it was last handed out (the live list);
// after that it lives as long as JavaScript references it, and its collection unbinds the
// native, whose next toScript makes a new JS object.
//
// Everything here runs on the JavaScript (main) thread.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptTypes.h"

struct OpaqueJSWeak;

namespace nimbo {

class ScriptClass;

class ScriptObject {
public:
    ScriptObject() = default;
    ScriptObject(const ScriptObject&) = delete;
    ScriptObject& operator=(const ScriptObject&) = delete;
    virtual ~ScriptObject() = default;

    // Makes the JS object for this native (through createBinding); the base makes none.
    virtual void createScriptObject(JSContextRef ctx) {}

    // Plain references.
    void addRef() { ++refCount_; }
    void releaseRef() {
        if (--refCount_ == 0) delete this;
    }
    // Protecting references: a plain reference that also keeps the JS object alive.
    static void retain(ScriptObject* object);
    static void release(ScriptObject* object);

    int refCount() const { return refCount_; }
    int protectCount() const { return protectCount_; }
    unsigned gcEpoch() const { return gcEpoch_; }
    JSObjectRef scriptObject() const { return scriptObject_; }
    JSGlobalContextRef scriptContext() const { return scriptContext_; }

    static void bind(JSContextRef ctx, ScriptObject* object, JSObjectRef jsObject);
    // Makes a JS object of the class carrying the native as private data and binds them,
    // unless the object is null or already has a JS object.
    static void createBinding(JSContextRef ctx, JSClassRef jsClass, ScriptObject* object);
    static void createBinding(JSContextRef ctx, ScriptClass& scriptClass, ScriptObject* object);
    static void unbind(ScriptObject* object);
    // Finalizer of every native class.
    static void finalize(JSObjectRef jsObject);
    // The object's JS object, made on first use; none for a null object.
    static JSObjectRef toScript(JSContextRef ctx, ScriptObject* object);
    // The native behind a JS object, or the holder of any other object value, with a new plain
    // reference; none for immediates, numbers and strings.
    static ScriptObject* fromScript(JSContextRef ctx, JSValueRef value);

    // The native behind a JS object of the class (or one derived from it), without a new
    // reference; none for anything else (another native kind, a plain object, the global).
    static ScriptObject* unwrap(JSContextRef ctx, JSValueRef value, ScriptClass& scriptClass);
    template <class T>
    static T* unwrap(JSContextRef ctx, JSValueRef value) {
        return static_cast<T*>(unwrap(ctx, value, T::scriptClass()));
    }
    // The native behind a JS object of any native class, without a new reference.
    static ScriptObject* nativeOf(JSContextRef ctx, JSValueRef value);

    // Calls this[name] with the arguments when it is a function. Returns a value of the
    // requested kind (0 natural, or a NativeValue tag) that the caller releases; undefined when
    // there is no JS object or no such function; the neutral value after an exception (which
    // the engine reports).
    NativeValue callMethod(uint8_t kind, const char* name, int argc, const NativeValue* args);
    NativeValue callMethodByIndex(uint8_t kind, unsigned nameIndex, int argc, const NativeValue* args);
    void callMethodString(const char* name, const char* s);
    void callMethodStrings(unsigned nameIndex, const char* a, const char* b);
    void callMethodStringValue(unsigned nameIndex, const char* s, const NativeValue& value);
    void callMethodStringInt(const char* name, const char* s, int i);
    void callMethodIntInt(const char* name, int a, int b);
    void callMethodIntString(const char* name, int i, const char* s);
    void callMethodRaw(const char* name, JSValueRef value);

    // Tells the collector of the object's JS object that the native took `bytes` more outside
    // the script heap (a picture's storage): the collector counts them as if the script had
    // allocated them, so that objects holding much outside memory that the page dropped are
    // collected as soon as their memory mounts up, not only when the script heap grows.
    // Nothing for an object without a JS object.
    void reportMemoryCost(std::size_t bytes) const;

    // Engine destruction: detach every bound object from its JS object.
    static void unbindAll();
    // Number of natives that currently have a JS object.
    static size_t boundCount();

protected:
    // Calls `function` with `thisObject`; shared by callMethod and CoreFunction::call.
    static NativeValue callFunction(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject,
                                    uint8_t kind, int argc, const NativeValue* args);

    JSObjectRef scriptObject_ = nullptr;
    JSGlobalContextRef scriptContext_ = nullptr;
    int refCount_ = 1;
    int protectCount_ = 0;
    unsigned gcEpoch_ = 0;

private:
    friend void sweepLiveList();
    friend void clearLiveList();
    bool inLiveList_ = false;
    size_t liveIndex_ = 0;  // its place in the live list while it is listed
    JSClassRef jsClass_ = nullptr;  // the class of the JS object made by createBinding
    // A weak reference to the JS object, which the collector clears when it finds the object
    // dead, before the object's memory is swept and its finalizer runs.
    OpaqueJSWeak* weak_ = nullptr;
    // Unbinds the native from a JS object the collector found dead but has not swept yet.
    void dropDeadScriptObject();
};

// Base of the holders of existing JS values; one holder per JS value. Both counts start at 1.
class ScriptHolder : public ScriptObject {
public:
    ~ScriptHolder() override;
    // Drops the held value: map entry, protection and the value itself.
    virtual void releaseScriptValue();
    // Engine destruction: every holder drops its value.
    static void releaseAll();
    static size_t holderCount();

protected:
    ScriptHolder(JSContextRef ctx, JSValueRef value);

private:
    ScriptHolder* prev_ = nullptr;
    ScriptHolder* next_ = nullptr;
};

// Holder of a JS object.
class CoreObject : public ScriptHolder {
public:
    CoreObject(JSContextRef ctx, JSValueRef value) : ScriptHolder(ctx, value) {}
    // The holder of an object value with a new plain reference, or none.
    static CoreObject* fromScript(JSContextRef ctx, JSValueRef value);
};

// Holder of a JS function.
class CoreFunction : public ScriptHolder {
public:
    CoreFunction(JSContextRef ctx, JSValueRef value) : ScriptHolder(ctx, value) {}
    // The holder of a function value with a new plain reference, or none.
    static CoreFunction* fromScript(JSContextRef ctx, JSValueRef value);
    // Calls the function with `thisObject`'s JS object as this (none: the global object).
    virtual NativeValue call(uint8_t kind, ScriptObject* thisObject, int argc, const NativeValue* args);
};

// Owns one plain reference of a native object.
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    // Adopts the creator's reference: ObjectRef<Foo> ref = ObjectRef<Foo>::adopt(new Foo).
    static ObjectRef adopt(T* object) {
        ObjectRef r;
        r.object_ = object;
        return r;
    }
    explicit ObjectRef(T* object) : object_(object) {
        if (object_) object_->addRef();
    }
    ObjectRef(const ObjectRef& other) : ObjectRef(other.object_) {}
    ObjectRef(ObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ObjectRef& operator=(const ObjectRef& other) {
        reset(other.object_);
        return *this;
    }
    ObjectRef& operator=(ObjectRef&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
            if (old) old->releaseRef();
        }
        return *this;
    }
    ~ObjectRef() { reset(); }

    void reset(T* object = nullptr) {
        if (object) object->addRef();
        T* old = std::exchange(object_, object);
        if (old) old->releaseRef();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// Owns one protecting reference of an object (usually a holder): keeps its JS value alive.
template <class T>
class ScriptRef {
public:
    ScriptRef() = default;
    explicit ScriptRef(T* object) { set(object); }
    ScriptRef(const ScriptRef& other) { set(other.object_); }
    ScriptRef& operator=(const ScriptRef& other) {
        set(other.object_);
        return *this;
    }
    ScriptRef& operator=(T* object) {
        set(object);
        return *this;
    }
    ~ScriptRef() { set(nullptr); }

    void set(T* object) {
        if (object == object_) return;
        if (object) ScriptObject::retain(object);
        T* old = std::exchange(object_, object);
        if (old) ScriptObject::release(old);
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// The interned property names, made once per process.
enum InternedName : unsigned {
    kNameEmpty = 0,
    kNameName,
    kNamePrototype,
    kNameLength,
    kNameType,
    kNameSize,
    kNameIndex,
    kNameX,
    kNameY,
    kNameWidth,
    kNameHeight,
    kNameLeft,
    kNameRight,
    kNameTop,
    kNameBottom,
    kNameRangeMin,
    kNameRangeMax,
    kNamePrecision,
    kNameOnOpen,
    kNameOnSuccess,
    kNameOnError,
    kNameOnMsg,
    kNameOnClose,
    kInternedNameCount
};
void makeInternedNames();
// The engine string of an interned name (not retained for the caller); none for a bad index.
JSStringRef internedName(unsigned index);
const char* internedNameText(unsigned index);

// The live list: freshly handed-out JS objects stay protected for five sweeps.
void sweepLiveList();
void clearLiveList();
unsigned liveListEpoch();
void setLiveListEpoch(unsigned epoch);
size_t liveListSize();

}  // namespace nimbo
