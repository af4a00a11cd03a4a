#pragma once
// Giving a native class to JavaScript.
//
// A native kind derives from ScriptObject, owns one ScriptClass (made once per process) and
// makes its JS object lazily through that class. Methods are plain functions taking the
// native and a ScriptCall; the bind* templates turn them into engine callbacks that first
// check that `this` really is an object of the class (a foreign object, another native kind
// or the global object gets undefined and the function is not called).
//
//   // Sprite.h
//   class Sprite : public ScriptObject {
//   public:
//       static ScriptClass& scriptClass();
//       void createScriptObject(JSContextRef ctx) override { createBinding(ctx, scriptClass(), this); }
//       double x = 0;
//   };
//   void registerSprite(JSContextRef ctx, JSObjectRef target);
//
//   // Sprite.cpp (or SpriteBinding.cpp)
//   static JSValueRef moveBy(Sprite& self, ScriptCall& call) {
//       self.x += call.toNumber(0);
//       return call.undefined();
//   }
//   static JSValueRef getX(Sprite& self, ScriptCall& call) { return call.number(self.x); }
//   static void setX(Sprite& self, ScriptCall& call) { self.x = call.toNumber(0); }
//   static Sprite* construct(ScriptCall& call) { return new Sprite(); }   // reference count 1
//
//   ScriptClass& Sprite::scriptClass() {
//       static ScriptClass cls("Sprite",
//           {{"moveBy", bindMethod<Sprite, moveBy>}},          // functions (on the prototype)
//           {{"x", bindGetter<Sprite, getX>, bindSetter<Sprite, setX>}});  // properties
//       return cls;
//   }
//   void registerSprite(JSContextRef ctx, JSObjectRef target) {
//       // target.Sprite = the constructor; omit the callback for a class that scripts may not
//       // construct (`new` then throws a TypeError "Illegal constructor").
//       Sprite::scriptClass().install(ctx, target, bindConstructor<Sprite, construct>);
//   }
//
// Handing natives to JavaScript: call.object(native) or NativeValue::makeObject; taking them
// from arguments: call.object<Sprite>(i) (class-checked, no new reference). A derived class
// passes its parent: ScriptClass cls("WebGLBuffer", {}, {}, &WebGLObject::scriptClass());
// objects of the child then also pass a check against the parent class.
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptTypes.h"
#include "runtime/core/script/ScriptValue.h"

namespace nimbo {

// A property of the instances: a getter and optionally a setter.
struct ScriptPropertyEntry {
    const char* name;
    JSObjectGetPropertyCallback get;
    JSObjectSetPropertyCallback set = nullptr;
    unsigned attributes = 0;
};

// Construct callback of classes that JavaScript may not construct: the expression throws a
// TypeError "Illegal constructor", as a browser's interfaces do.
JSObjectRef notConstructibleCallback(JSContextRef ctx, JSObjectRef constructor, size_t argc,
                                     const JSValueRef argv[], JSValueRef* exception);

class ScriptClass {
public:
    ScriptClass(const char* name, std::initializer_list<ScriptFunctionEntry> functions = {},
                std::initializer_list<ScriptPropertyEntry> properties = {}, ScriptClass* parent = nullptr);
    ScriptClass(const ScriptClass&) = delete;
    ScriptClass& operator=(const ScriptClass&) = delete;

    const std::string& name() const { return name_; }
    // The engine class, made on first use and kept for the process.
    JSClassRef classRef();
    // Whether the value is an object of this class or of a class derived from it.
    bool isInstance(JSContextRef ctx, JSValueRef value);

    // Makes the class's interface object (a function whose `prototype` is the prototype of
    // the class's objects; `new` runs `construct`) and sets target[name] to it; returns it.
    JSObjectRef install(JSContextRef ctx, JSObjectRef target,
                        JSObjectCallAsConstructorCallback construct = notConstructibleCallback);

    // The hidden root of every native class: carries the finalizer, and tells native JS objects
    // from all others.
    static JSClassRef nativeRootClass();
    // Whether `jsClass` (a class made by a ScriptClass) is `base` or derives from it; false for
    // classes made elsewhere.
    static bool derivesFrom(JSClassRef jsClass, JSClassRef base);

private:
    std::string name_;
    std::vector<ScriptFunctionEntry> functions_;
    std::vector<ScriptPropertyEntry> properties_;
    ScriptClass* parent_;
    JSClassRef class_ = nullptr;
};

// The constructor object of a class and the class name.
struct ScriptConstructor {
    ScriptConstructor(JSContextRef ctx, JSClassRef jsClass, const char* name, JSObjectCallAsConstructorCallback construct);
    ~ScriptConstructor();
    ScriptConstructor(const ScriptConstructor&) = delete;
    ScriptConstructor& operator=(const ScriptConstructor&) = delete;

    ScriptValue constructor;
    JSStringRef name = nullptr;
};

// The arguments and result helpers of one call from JavaScript. A missing argument reads as
// undefined.
//
// Views of an argument's bytes (TypedArrayView and its kinds, made of the call) point into
// memory that page script can take away: a `valueOf` or `toString` run by a conversion can
// shrink a resizable ArrayBuffer or transfer it. A binding therefore converts every other
// argument first and takes its views last, as the web's bindings do; while a view is open,
// a conversion that would run page script (of an object argument) does not run: the
// argument reads as undefined and the binding's fault is logged.
//
// An exception thrown by a conversion (a `valueOf` or `toString` of the page) is the call's:
// the page gets it when the call returns, and from then on no conversion of the call runs
// page script (objects read as undefined). A binding that must not act on such arguments
// checks threw() (or numbers()) before it acts. A number is converted once per argument (the
// first 16), however often the binding reads it.
struct ScriptCall {
    JSContextRef ctx;
    JSObjectRef thisObject;
    size_t argc;
    const JSValueRef* argv;
    JSValueRef* exception;
    // Views of this call's arguments that are open now (kept by the views themselves).
    mutable unsigned openViews = 0;
    // The numbers of the first arguments, once converted (bit i of `numbersKnown`); the
    // slots are left as they are until then (no call pays for clearing them).
    static constexpr size_t kKeptNumbers = 16;
    struct KeptNumbers {
        KeptNumbers() {}
        double values[kKeptNumbers];
    };
    mutable KeptNumbers keptNumbers;
    mutable uint32_t numbersKnown = 0;

    JSValueRef arg(size_t i) const { return i < argc ? argv[i] : nullptr; }
    bool has(size_t i) const { return i < argc; }

    // As the web reads a 32-bit integer argument: truncated, modulo 2^32, NaN and the
    // infinities as 0.
    int32_t toInt(size_t i) const { return static_cast<int32_t>(toUInt(i)); }
    uint32_t toUInt(size_t i) const { return ScriptValue::uint32Of(toNumber(i)); }
    double toNumber(size_t i) const;     // NaN stays NaN
    float toFloat(size_t i) const;       // NaN as 0
    int64_t toInt64(size_t i) const;     // truncated toward zero (saturating), NaN as 0
    bool toBool(size_t i) const { return ScriptValue::toBool(ctx, arg(i)); }
    std::string toString(size_t i) const;
    // Converts `count` arguments from `first` on as numbers (kept for the reads that follow);
    // false when a conversion threw, and the call then does nothing.
    bool numbers(size_t count, size_t first = 0) const;
    // Whether the call has an exception to throw (a refused argument, say).
    bool threw() const { return exception && *exception; }
    // The native of the class behind argument i, without a new reference; none otherwise.
    template <class T>
    T* object(size_t i) const {
        return ScriptObject::unwrap<T>(ctx, arg(i));
    }
    // Argument i in its natural kind; the caller releases it.
    NativeValue value(size_t i) const { return NativeValue::fromScript(ctx, arg(i)); }

    JSValueRef undefined() const;
    JSValueRef null() const;
    JSValueRef number(double d) const;
    JSValueRef boolean(bool b) const;
    JSValueRef string(const std::string& s) const;
    JSValueRef object(ScriptObject* native) const;  // null for none
    JSValueRef value(const NativeValue& v) const { return NativeValue::toScript(ctx, v); }
    // Makes the call throw the string.
    JSValueRef throwString(const char* text) const;
    // Makes the call throw a TypeError with the message (the web's error for an argument of
    // the wrong type). Returns undefined.
    JSValueRef throwTypeError(const char* message) const;
    // Makes the call throw a RangeError with the message (a number out of what the call
    // takes). Returns undefined.
    JSValueRef throwRangeError(const char* message) const;

private:
    // Argument i to convert: none (undefined) for an object while a view is open.
    JSValueRef convertible(size_t i) const { return openViews || threw() ? unconverted(i) : arg(i); }
    JSValueRef unconverted(size_t i) const;
    // Makes the call throw an error of the global constructor's name with the message.
    JSValueRef throwError(const char* constructorName, const char* message) const;
    // Where a conversion's exception goes: the call's, unless it has one already.
    JSValueRef* exceptionSlot(JSValueRef* sink) const { return exception && !*exception ? exception : sink; }
};

// Wraps a freshly made native (reference count 1) in a JS object of the class; the JS object
// then owns it. A null native gives a plain empty object.
JSObjectRef constructNative(JSContextRef ctx, ScriptClass& scriptClass, ScriptObject* native);

// A C++ exception must not unwind through the engine's frames: the bind* callbacks catch
// every exception of the native function, log it and make the call throw a script Error
// with its text instead. Returns undefined.
JSValueRef throwNativeException(JSContextRef ctx, JSValueRef* exception, const char* what) noexcept;

template <class F>
JSValueRef guardNativeCall(JSContextRef ctx, JSValueRef* exception, F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        return throwNativeException(ctx, exception, e.what());
    } catch (...) {
        return throwNativeException(ctx, exception, "unknown native exception");
    }
}

template <class T, JSValueRef (*Fn)(T&, ScriptCall&)>
JSValueRef bindMethod(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                      JSValueRef* exception) {
    return guardNativeCall(ctx, exception, [&] {
        T* self = ScriptObject::unwrap<T>(ctx, thisObject);
        if (!self) return ScriptValue::undefined(ctx);
        ScriptCall call{ctx, thisObject, argc, argv, exception};
        return Fn(*self, call);
    });
}

// A function that needs no native `this` (functions of constructor objects and singletons).
template <JSValueRef (*Fn)(ScriptCall&)>
JSValueRef bindFunction(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                        JSValueRef* exception) {
    return guardNativeCall(ctx, exception, [&] {
        ScriptCall call{ctx, thisObject, argc, argv, exception};
        return Fn(call);
    });
}

template <class T, JSValueRef (*Fn)(T&, ScriptCall&)>
JSValueRef bindGetter(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef* exception) {
    return guardNativeCall(ctx, exception, [&] {
        T* self = ScriptObject::unwrap<T>(ctx, object);
        if (!self) return ScriptValue::undefined(ctx);
        ScriptCall call{ctx, object, 0, nullptr, exception};
        return Fn(*self, call);
    });
}

// The setter reads the assigned value as argument 0.
template <class T, void (*Fn)(T&, ScriptCall&)>
bool bindSetter(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef* exception) {
    guardNativeCall(ctx, exception, [&] {
        T* self = ScriptObject::unwrap<T>(ctx, object);
        if (self) {
            ScriptCall call{ctx, object, 1, &value, exception};
            Fn(*self, call);
        }
        return ScriptValue::undefined(ctx);
    });
    return true;
}

template <class T, T* (*Create)(ScriptCall&)>
JSObjectRef bindConstructor(JSContextRef ctx, JSObjectRef constructor, size_t argc, const JSValueRef argv[],
                            JSValueRef* exception) {
    JSObjectRef result = nullptr;
    guardNativeCall(ctx, exception, [&] {
        ScriptCall call{ctx, constructor, argc, argv, exception};
        T* native = Create(call);
        if (exception && *exception) {
            if (native) native->releaseRef();
            return ScriptValue::undefined(ctx);
        }
        result = constructNative(ctx, T::scriptClass(), native);
        return ScriptValue::undefined(ctx);
    });
    return result;
}

}  // namespace nimbo
