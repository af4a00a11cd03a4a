/*
 * Turns ScriptClass descriptions into JavaScriptCore classes and interface objects, and implements
 * the ScriptCall argument and result helpers. classRef builds each engine class lazily, parent
 * first, under a hidden root that carries the finalizer, and records every class's parent in a
 * process-wide map that derivesFrom walks. install uses a throwaway engine constructor only to
 * obtain the prototype, then makes a separate callable interface object whose private data is a
 * per-class construct record, and links the two. ScriptCall caches the first sixteen number
 * conversions, keeps only the first exception a conversion raises, and refuses to convert objects
 * once an exception is pending or a view is open.
 */
#include "runtime/core/script/ScriptClass.h"

#include <JavaScriptCore/JavaScript.h>

#include "runtime/core/foundation/Log.h"

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace nimbo {

// An interface that pages may not construct throws what a browser throws: a TypeError
// "Illegal constructor".
JSObjectRef notConstructibleCallback(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef* exception) {
    // The call has no arguments; throwTypeError stores the error in *exception, and a null result
    // with the exception set makes `new` throw it.
    ScriptCall call{ctx, nullptr, 0, nullptr, exception};
    call.throwTypeError("Illegal constructor");
    return nullptr;
}

ScriptClass::ScriptClass(const char* name, std::initializer_list<ScriptFunctionEntry> functions,
                         std::initializer_list<ScriptPropertyEntry> properties, ScriptClass* parent)
    : name_(name), functions_(functions), properties_(properties), parent_(parent) {}

namespace {
// The parent of every class made here (none for the root's direct children).
std::unordered_map<JSClassRef, JSClassRef>& parents() {
    // Allocated once and never deleted, so it is not destroyed during static teardown.
    static auto* map = new std::unordered_map<JSClassRef, JSClassRef>();
    return *map;
}
}  // namespace

// Example: C derives from B, and B from A; derivesFrom(C, A) finds C→B, then B→A, then matches A.
// A direct child of the root maps to nullptr, which ends the loop. A class missing from the map
// gives false.
bool ScriptClass::derivesFrom(JSClassRef jsClass, JSClassRef base) {
    const auto& map = parents();
    while (jsClass) {
        if (jsClass == base) return true;
        auto it = map.find(jsClass);
        if (it == map.end()) return false;
        jsClass = it->second;
    }
    return false;
}

JSClassRef ScriptClass::nativeRootClass() {
    // Made on the first call only, through a function-local static.
    static JSClassRef root = [] {
        JSClassDefinition def = kJSClassDefinitionEmpty;
        def.className = "NativeObject";
        def.attributes = kJSClassAttributeNoAutomaticPrototype;
        def.finalize = ScriptObject::finalize;
        return JSClassCreate(&def);
    }();
    return root;
}

JSClassRef ScriptClass::classRef() {
    // Cached, so the engine class, and its entry in parents(), is made once per ScriptClass.
    if (class_) return class_;
    std::vector<JSStaticFunction> functions;
    functions.reserve(functions_.size() + 1);
    for (const ScriptFunctionEntry& f : functions_)
        functions.push_back({f.name, f.callback, static_cast<JSPropertyAttributes>(f.attributes)});
    // The all-null entry ends the table, as the engine's definition format requires.
    functions.push_back({nullptr, nullptr, 0});
    std::vector<JSStaticValue> values;
    values.reserve(properties_.size() + 1);
    for (const ScriptPropertyEntry& p : properties_) {
        // A property without a setter becomes read-only. Example: attributes 0 and set null give
        // kJSPropertyAttributeReadOnly.
        unsigned attributes = p.attributes | (p.set ? 0u : unsigned(kJSPropertyAttributeReadOnly));
        values.push_back({p.name, p.get, p.set, static_cast<JSPropertyAttributes>(attributes)});
    }
    values.push_back({nullptr, nullptr, nullptr, 0});

    JSClassDefinition def = kJSClassDefinitionEmpty;
    def.className = name_.c_str();
    // Every native class descends from the root, which carries the finalizer; the engine runs
    // the finalizers of the whole chain, so the others have none.
    def.parentClass = parent_ ? parent_->classRef() : nativeRootClass();
    def.staticFunctions = functions.data();
    def.staticValues = values.data();
    class_ = JSClassCreate(&def);
    // A direct child of the root records nullptr, so derivesFrom never reaches the root class
    // itself.
    parents()[class_] = parent_ ? parent_->classRef() : nullptr;
    return class_;
}

bool ScriptClass::isInstance(JSContextRef ctx, JSValueRef value) {
    // A null value is rejected before the engine is asked.
    return value && JSValueIsObjectOfClass(ctx, value, classRef());
}

namespace {

// Interface objects are functions, as on the web (engines test `typeof X === "function"`
// before `instanceof X`): calling one throws, `new` runs the construct callback of its
// class, and `instanceof` looks for its `prototype` in the value's chain.
JSValueRef callInterface(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[],
                         JSValueRef* exception) {
    ScriptCall call{ctx, nullptr, 0, nullptr, exception};
    return call.throwTypeError("Illegal constructor");
}

// What `new` on an interface object runs. One record per class and callback, kept for the
// process (interface objects of every engine point at them); main thread only.
struct InterfaceConstruct {
    const ScriptClass* cls;
    JSObjectCallAsConstructorCallback construct;
};

// A linear search keeps one record per (class, callback) pair, so installing into several contexts
// reuses it. Records are never freed, so the interface objects' private pointers stay valid.
InterfaceConstruct* interfaceConstruct(const ScriptClass* cls, JSObjectCallAsConstructorCallback construct) {
    static auto* records = new std::vector<std::unique_ptr<InterfaceConstruct>>();
    for (const auto& record : *records)
        if (record->cls == cls && record->construct == construct) return record.get();
    records->push_back(std::make_unique<InterfaceConstruct>(InterfaceConstruct{cls, construct}));
    return records->back().get();
}

JSObjectRef constructInterface(JSContextRef ctx, JSObjectRef constructor, size_t argc, const JSValueRef argv[],
                               JSValueRef* exception) {
    // A missing record falls back to the illegal-constructor behaviour.
    auto* record = static_cast<InterfaceConstruct*>(JSObjectGetPrivate(constructor));
    return (record ? record->construct : notConstructibleCallback)(ctx, constructor, argc, argv, exception);
}

// `value instanceof Interface`: whether the interface's prototype is in the value's chain.
bool interfaceHasInstance(JSContextRef ctx, JSObjectRef constructor, JSValueRef value, JSValueRef*) {
    // Primitives are never instances.
    if (!JSValueIsObject(ctx, value)) return false;
    JSValueRef prototype = ScriptValue::getProperty(ctx, constructor, "prototype");
    if (!prototype || !JSValueIsObject(ctx, prototype)) return false;
    // The search starts at the value's prototype, not the value, so the prototype object is not an
    // instance of its own interface.
    JSValueRef link = JSObjectGetPrototype(ctx, const_cast<JSObjectRef>(value));
    // A chain is finite; the bound only guards against a proxy that invents one.
    for (int depth = 0; depth < 100000 && link && JSValueIsObject(ctx, link); ++depth) {
        if (JSValueIsStrictEqual(ctx, link, prototype)) return true;
        link = JSObjectGetPrototype(ctx, const_cast<JSObjectRef>(link));
    }
    return false;
}

JSClassRef interfaceClass() {
    static JSClassRef jsClass = [] {
        JSClassDefinition def = kJSClassDefinitionEmpty;
        def.className = "Function";
        // No automatic prototype; install gives the object Function.prototype instead.
        def.attributes = kJSClassAttributeNoAutomaticPrototype;
        def.callAsFunction = callInterface;
        def.callAsConstructor = constructInterface;
        def.hasInstance = interfaceHasInstance;
        return JSClassCreate(&def);
    }();
    return jsClass;
}

void defineHidden(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value, bool readOnly) {
    JSStringRef key = JSStringCreateWithUTF8CString(name);
    // Every hidden property is non-enumerable; a read-only one is also undeletable. Errors of the
    // set are ignored.
    unsigned attributes = kJSPropertyAttributeDontEnum | (readOnly ? kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete : 0);
    JSObjectSetProperty(ctx, object, key, value, static_cast<JSPropertyAttributes>(attributes), nullptr);
    JSStringRelease(key);
}

}  // namespace

// `made` lives until the end of this function, so its name string is still valid for the final
// setProperty.
JSObjectRef ScriptClass::install(JSContextRef ctx, JSObjectRef target, JSObjectCallAsConstructorCallback construct) {
    if (!construct) construct = notConstructibleCallback;
    // The class's own constructor object gives its prototype (the one its objects get).
    ScriptConstructor made(ctx, classRef(), name_.c_str(), construct);
    JSValueRef prototype = ScriptValue::getProperty(ctx, const_cast<JSObjectRef>(made.constructor.value), "prototype");
    // The construct record becomes the private data that constructInterface reads.
    JSObjectRef constructor = JSObjectMake(ctx, interfaceClass(), interfaceConstruct(this, construct));
    // Its own name first: Function.prototype's read-only name would refuse it afterwards.
    defineHidden(ctx, constructor, "name", ScriptValue::makeString(ctx, name_), true);
    // If the global Function is missing or not an object, the interface keeps its default
    // prototype.
    JSValueRef function = ScriptValue::getProperty(ctx, JSContextGetGlobalObject(ctx), "Function");
    if (function && JSValueIsObject(ctx, function))
        JSObjectSetPrototype(ctx, constructor,
                             ScriptValue::getProperty(ctx, const_cast<JSObjectRef>(function), "prototype"));
    if (prototype && JSValueIsObject(ctx, prototype)) {
        defineHidden(ctx, constructor, "prototype", prototype, true);
        // Left writable, so page script may reassign `constructor` on the prototype.
        defineHidden(ctx, const_cast<JSObjectRef>(prototype), "constructor", constructor, false);
    }
    // With a null target, the interface object is only returned.
    if (target) ScriptValue::setProperty(ctx, target, made.name, constructor);
    return constructor;
}

ScriptConstructor::ScriptConstructor(JSContextRef ctx, JSClassRef jsClass, const char* className,
                                     JSObjectCallAsConstructorCallback construct)
    : constructor{ctx, JSObjectMakeConstructor(ctx, jsClass, construct)}, name(JSStringCreateWithUTF8CString(className)) {}

ScriptConstructor::~ScriptConstructor() {
    // Releases only the name string made in the constructor initializer.
    if (name) JSStringRelease(name);
}

JSValueRef ScriptCall::unconverted(size_t i) const {
    JSValueRef value = arg(i);
    // Converting a primitive runs no page script, so it passes through unchanged.
    if (!ScriptValue::isObject(ctx, value)) return value;
    // After an exception the page's code does not run again in this call.
    if (threw()) return nullptr;
    // Reached only with a view open and no pending exception.
    Log::print(Log::Error, "binding fault: argument %zu converted while a view of the call's bytes is open; read as "
               "undefined", i);
    return nullptr;
}

double ScriptCall::toNumber(size_t i) const {
    // Example: the first toNumber(3) converts and sets bit 3 (numbersKnown |= 8). Later reads
    // return values[3] without running valueOf again. From index 16 on, every read converts anew.
    const bool keep = i < kKeptNumbers;
    if (keep && (numbersKnown >> i & 1u)) return keptNumbers.values[i];
    // An absent argument, and an object whose conversion may not run now, read as 0.
    JSValueRef sink = nullptr;
    // The first exception goes into the call's slot; later ones land in the local sink and are
    // dropped.
    const double d = ScriptValue::toNumber(ctx, convertible(i), exceptionSlot(&sink));
    if (keep) {
        keptNumbers.values[i] = d;
        numbersKnown |= 1u << i;
    }
    return d;
}

float ScriptCall::toFloat(size_t i) const {
    double d = toNumber(i);
    // NaN becomes 0; any other value is narrowed to float.
    return std::isnan(d) ? 0.0f : static_cast<float>(d);
}

int64_t ScriptCall::toInt64(size_t i) const {
    double d = toNumber(i);
    if (std::isnan(d)) return 0;
    // The constant rounds to 2^63, so d ≥ 2^63 saturates. Example: 1e19 gives INT64_MAX, and -2.7
    // truncates to -2.
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

bool ScriptCall::numbers(size_t count, size_t first) const {
    // Every argument is read even after a throw; those later conversions skip object arguments, so
    // no more page script runs.
    for (size_t i = first; i < first + count; ++i) toNumber(i);
    return !threw();
}

std::string ScriptCall::toString(size_t i) const {
    JSValueRef value = convertible(i);
    // An absent or refused argument gives the text "undefined" without calling the engine.
    if (!value) return "undefined";
    JSValueRef sink = nullptr;
    JSStringRef text = ScriptValue::toStringCopy(ctx, value, exceptionSlot(&sink));
    std::string out = ScriptString::toStdString(text);
    // text may be null when the conversion threw.
    if (text) JSStringRelease(text);
    return out;
}

JSValueRef ScriptCall::undefined() const { return ScriptValue::undefined(ctx); }
JSValueRef ScriptCall::null() const { return ScriptValue::null(ctx); }
JSValueRef ScriptCall::number(double d) const { return ScriptValue::makeNumber(ctx, d); }
JSValueRef ScriptCall::boolean(bool b) const { return ScriptValue::makeBool(ctx, b); }
JSValueRef ScriptCall::string(const std::string& s) const { return ScriptValue::makeString(ctx, s); }

JSValueRef ScriptCall::object(ScriptObject* native) const {
    JSObjectRef object = ScriptObject::toScript(ctx, native);
    // A null native, or one without a JS object, gives the JS null.
    return object ? static_cast<JSValueRef>(object) : ScriptValue::null(ctx);
}

JSValueRef ScriptCall::throwString(const char* text) const {
    // Without an exception slot nothing is thrown; either way the call returns undefined.
    if (exception) *exception = ScriptValue::makeString(ctx, text, std::char_traits<char>::length(text));
    return JSValueMakeUndefined(ctx);
}

JSValueRef ScriptCall::throwTypeError(const char* message) const { return throwError("TypeError", message); }

JSValueRef ScriptCall::throwRangeError(const char* message) const { return throwError("RangeError", message); }

JSValueRef ScriptCall::throwError(const char* constructorName, const char* message) const {
    if (!exception) return JSValueMakeUndefined(ctx);
    JSValueRef text = ScriptValue::makeString(ctx, message, std::char_traits<char>::length(message));
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    // The constructor is looked up on the global at throw time. Example: throwError("RangeError",
    // "x") yields new RangeError("x").
    JSValueRef constructor = ScriptValue::getProperty(ctx, global, constructorName);
    JSObjectRef error = nullptr;
    if (constructor && JSValueIsObject(ctx, constructor)) {
        JSObjectRef ctor = JSValueToObject(ctx, constructor, nullptr);
        // An exception raised by the page's constructor itself is ignored, and the fallback below
        // is used.
        if (ctor && JSObjectIsConstructor(ctx, ctor)) error = JSObjectCallAsConstructor(ctx, ctor, 1, &text, nullptr);
    }
    // A non-object or non-constructor global falls back to a plain Error with the same message.
    if (!error) error = JSObjectMakeError(ctx, 1, &text, nullptr);
    *exception = error;
    return JSValueMakeUndefined(ctx);
}

JSValueRef throwNativeException(JSContextRef ctx, JSValueRef* exception, const char* what) noexcept {
    Log::print(Log::Error, "native exception in a script call: %s", what ? what : "");
    if (exception) {
        // A null `what` gives an empty message.
        JSValueRef message = ScriptValue::makeString(ctx, what ? what : "", what ? std::char_traits<char>::length(what) : 0);
        *exception = JSObjectMakeError(ctx, 1, &message, nullptr);
    }
    return JSValueMakeUndefined(ctx);
}

JSObjectRef constructNative(JSContextRef ctx, ScriptClass& scriptClass, ScriptObject* native) {
    // An object without a class, so no native can ever be unwrapped from it.
    if (!native) return JSObjectMake(ctx, nullptr, nullptr);
    ScriptObject::createBinding(ctx, scriptClass, native);
    JSObjectRef object = native->scriptObject();
    // Drops the creator's single reference, leaving the JS object as the owner.
    native->releaseRef();
    return object;
}

}  // namespace nimbo
