// Native objects in JavaScript: lifetimes, the live list, holders, calls into JavaScript,
// listener lists and class-checked access from bindings.
#include "ScriptFixture.h"
#include <time.h>

#include <stdexcept>
#include <vector>

#include "runtime/core/script/EventListenerList.h"
#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptObject.h"
#include "support/LogCapture.h"

// The engine's synchronous collection, exported for debugging; only tests call it.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

using namespace nimbo;
using scripttest::Counted;
using scripttest::ScriptTest;

namespace {

class ObjectTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        start();
    }
};

TEST_F(ObjectTest, HandedOutObjectStaysProtectedForFiveSweeps) {
    int deaths = 0;
    auto* once = new Counted(&deaths);
    auto* everyFrame = new Counted(&deaths);
    JSObjectRef js = ScriptObject::toScript(ctx, once);
    ASSERT_NE(js, nullptr);
    EXPECT_EQ(ScriptObject::toScript(ctx, once), js);  // one JS object per native
    EXPECT_EQ(once->refCount(), 3);                    // creator, binding, live list
    EXPECT_EQ(once->protectCount(), 1);
    for (int sweep = 1; sweep <= 5; ++sweep) {
        ScriptObject::toScript(ctx, everyFrame);
        sweepLiveList();
        EXPECT_EQ(once->protectCount(), 1) << "sweep " << sweep;
    }
    ScriptObject::toScript(ctx, everyFrame);
    sweepLiveList();
    EXPECT_EQ(once->protectCount(), 0);
    EXPECT_EQ(once->refCount(), 2);  // creator and binding
    EXPECT_EQ(everyFrame->protectCount(), 1);
    EXPECT_EQ(liveListSize(), 1u);

    // Handed out again while still bound: the stamp is renewed, the list is not joined again.
    EXPECT_EQ(ScriptObject::toScript(ctx, once), js);
    EXPECT_EQ(liveListSize(), 1u);

    // The engine's end unbinds both; the creators' references are all that is left.
    engine->destroy();
    EXPECT_EQ(once->refCount(), 1);
    EXPECT_EQ(everyFrame->refCount(), 1);
    EXPECT_EQ(once->scriptObject(), nullptr);
    once->releaseRef();
    everyFrame->releaseRef();
    EXPECT_EQ(deaths, 2);
}

// The engine's end (a reload, the game's exit) unbinds every object, among them those handed
// out in the last frames, which the live list still holds: each leaves the list at once. A
// search of the list for each made the end take the square of their number (200,000
// objects: seven seconds of processor time, the app standing still).
TEST_F(ObjectTest, TheEnginesEndLetsGoOfManyListedObjectsAtOnce) {
    constexpr size_t kCount = 200000;
    int deaths = 0;
    std::vector<Counted*> objects;
    objects.reserve(kCount);
    for (size_t i = 0; i < kCount; ++i) {
        objects.push_back(new Counted(&deaths));
        ASSERT_NE(ScriptObject::toScript(ctx, objects.back()), nullptr);
    }
    ASSERT_EQ(liveListSize(), kCount);
    timespec before{}, after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    engine->destroy();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    const double seconds = static_cast<double>(after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) * 1e-9;
    EXPECT_LT(seconds, 3.0);
    EXPECT_EQ(liveListSize(), 0u);
    size_t stillOwned = 0;
    for (Counted* object : objects) {
        stillOwned += object->refCount() == 1 && object->scriptObject() == nullptr;
        object->releaseRef();
    }
    EXPECT_EQ(stillOwned, kCount);
    EXPECT_EQ(deaths, static_cast<int>(kCount));
}

TEST_F(ObjectTest, FinalizedJSObjectUnbindsItsNative) {
    int deaths = 0;
    auto* native = new Counted(&deaths);
    JSObjectRef js = ScriptObject::toScript(ctx, native);
    clearLiveList();
    ASSERT_EQ(native->refCount(), 2);
    ScriptObject::finalize(js);  // what the collector does with an unreachable JS object
    EXPECT_EQ(native->scriptObject(), nullptr);
    EXPECT_EQ(native->refCount(), 1);
    EXPECT_EQ(ScriptObject::nativeOf(ctx, js), nullptr);
    JSObjectRef again = ScriptObject::toScript(ctx, native);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(ScriptObject::nativeOf(ctx, again), native);
    native->releaseRef();
    EXPECT_EQ(deaths, 0);  // the new binding still owns it
    engine->destroy();
    EXPECT_EQ(deaths, 1);
}

// The engine may keep the private pointer of a JS object it found dead but has not swept yet
// (it refuses to clear it), and finalizes the object after its native was unbound and
// released: the finalizer must not touch that native (the sanitizer build sees a read of
// freed memory).
TEST_F(ObjectTest, AFinalizedObjectWhoseNativeWasReleasedLeavesItAlone) {
    int deaths = 0;
    auto* native = new Counted(&deaths);
    JSObjectRef js = ScriptObject::toScript(ctx, native);
    clearLiveList();
    JSValueProtect(ctx, js);
    ScriptObject::unbind(native);
    JSObjectSetPrivate(js, native);  // what the engine's refusal leaves behind
    native->releaseRef();
    ASSERT_EQ(deaths, 1);
    ScriptObject::finalize(js);
    EXPECT_EQ(ScriptObject::boundCount(), 0u);
    JSObjectSetPrivate(js, nullptr);
    JSValueUnprotect(ctx, js);
}

TEST_F(ObjectTest, CollectedJSObjectsReleaseTheirNatives) {
    // Natives of a derived class, handed to script once and then forgotten by both sides: after
    // five sweeps only the engine's collector keeps their JS objects, and collecting them runs
    // the shared finalizer, which gives back the binding's reference.
    int deaths = 0;
    for (int i = 0; i < 200; ++i) {
        auto* native = new Counted(&deaths);
        ScriptObject::toScript(ctx, native);
        native->releaseRef();
    }
    for (int sweep = 0; sweep < 6; ++sweep) sweepLiveList();
    EXPECT_EQ(liveListSize(), 0u);
    EXPECT_EQ(deaths, 0);
    JSSynchronousGarbageCollectForDebugging(ctx);
    // The collector scans the native stack conservatively, so a few may survive.
    EXPECT_GT(deaths, 150);
    EXPECT_EQ(ScriptObject::boundCount(), static_cast<size_t>(200 - deaths));
    engine->destroy();
    EXPECT_EQ(deaths, 200);
}

TEST_F(ObjectTest, OneHolderPerJSValue) {
    JSValueRef fn = eval("(function () {})");
    ScriptObject* a = ScriptObject::fromScript(ctx, fn);
    ScriptObject* b = ScriptObject::fromScript(ctx, fn);
    ASSERT_NE(dynamic_cast<CoreFunction*>(a), nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount(), 2);
    EXPECT_EQ(CoreFunction::fromScript(ctx, eval("({})")), nullptr);
    EXPECT_EQ(ScriptObject::fromScript(ctx, eval("'text'")), nullptr);
    a->releaseRef();
    b->releaseRef();

    // The native behind a JS object comes back, not a holder.
    auto* native = new Counted();
    JSObjectRef js = ScriptObject::toScript(ctx, native);
    EXPECT_EQ(ScriptObject::fromScript(ctx, js), native);
    native->releaseRef();
    native->releaseRef();
}

TEST_F(ObjectTest, CallMethodConvertsArgumentsAndResults) {
    eval("var target = {"
         "  seen: null,"
         "  add: function (a, b) { this.seen = [typeof a, a, typeof b, b].join(','); return a + b.length; },"
         "  onSuccess: function (s) { this.success = s; return 'ok'; },"
         "  many: function () { return arguments.length + ':' + arguments[9]; },"
         "  notAFunction: 3 };");
    CoreObject* target = CoreObject::fromScript(ctx, eval("target"));
    ASSERT_NE(target, nullptr);

    NativeValue args[2] = {NativeValue::makeNumber(2), NativeValue::makeString("abc")};
    NativeValue sum = target->callMethod(NativeValue::Number, "add", 2, args);
    EXPECT_EQ(sum.payload.number, 5);
    EXPECT_EQ(evalString("target.seen"), "number,2,string,abc");
    NativeValue::release(args[1]);

    NativeValue byIndex = target->callMethodByIndex(NativeValue::String, kNameOnSuccess, 0, nullptr);
    EXPECT_EQ(NativeValue::toString(byIndex), "ok");
    NativeValue::release(byIndex);

    NativeValue ten[10];
    for (int i = 0; i < 10; ++i) ten[i] = NativeValue::makeNumber(i);
    NativeValue many = target->callMethod(NativeValue::String, "many", 10, ten);
    EXPECT_EQ(NativeValue::toString(many), "10:9");
    NativeValue::release(many);

    EXPECT_EQ(target->callMethod(NativeValue::Number, "missing", 0, nullptr).tag, NativeValue::Undefined);
    EXPECT_EQ(target->callMethod(NativeValue::Number, "notAFunction", 0, nullptr).tag, NativeValue::Undefined);

    target->callMethodIntString("add", 1, nullptr);
    EXPECT_EQ(evalString("target.seen"), "number,1,object,");
    target->releaseRef();

    // A native without a JS object has nothing to call.
    Counted unbound;
    EXPECT_EQ(unbound.callMethod(NativeValue::Number, "add", 0, nullptr).tag, NativeValue::Undefined);
    unbound.addRef();  // stack object: keep the count from reaching 0
}

TEST_F(ObjectTest, ExceptionInACalledMethodIsReportedOnceAndGivesTheNeutralValue) {
    eval("var calls = 0; var obj = { fail: function () { throw new Error('broken'); } };"
         "nimbo_native.onError = function (e) { calls++; throw new Error('again'); };");
    CoreObject* obj = CoreObject::fromScript(ctx, eval("obj"));
    struct Case {
        uint8_t kind;
        uint8_t tag;
    } cases[] = {{NativeValue::Number, NativeValue::Number}, {NativeValue::String, NativeValue::String},
                 {NativeValue::Bool, NativeValue::Bool},     {NativeValue::Object, NativeValue::Object},
                 {NativeValue::Int32Array, NativeValue::Int32Array}};
    for (const Case& c : cases) {
        NativeValue r = obj->callMethod(c.kind, "fail", 0, nullptr);
        EXPECT_EQ(r.tag, c.tag);
        EXPECT_FALSE(NativeValue::toBool(r));
        EXPECT_EQ(NativeValue::toNumber(r), 0);
        NativeValue::release(r);
    }
    // onError ran for each error, and its own error was not reported.
    EXPECT_EQ(evalString("calls"), "5");
    EXPECT_EQ(host.jsErrors.size(), 5u);
    obj->releaseRef();
}

TEST_F(ObjectTest, KeptFunctionIsInertAfterTheEngineEnds) {
    CoreFunction* fn = CoreFunction::fromScript(ctx, eval("(function () { return 1; })"));
    ScriptRef<CoreFunction> kept(fn);
    fn->releaseRef();
    engine->destroy();
    EXPECT_EQ(kept->scriptObject(), nullptr);
    EXPECT_EQ(kept->call(NativeValue::Number, nullptr, 0, nullptr).tag, NativeValue::Undefined);
}

TEST_F(ObjectTest, ScriptRefHoldsOneProtectingReference) {
    CoreObject* object = CoreObject::fromScript(ctx, eval("({})"));
    CoreObject* other = CoreObject::fromScript(ctx, eval("({})"));
    ScriptRef<CoreObject> ref;
    ref = object;
    ref = object;  // the same object: nothing changes
    EXPECT_EQ(object->refCount(), 2);
    EXPECT_EQ(object->protectCount(), 2);
    ref = other;
    EXPECT_EQ(object->refCount(), 1);
    EXPECT_EQ(object->protectCount(), 1);
    object->releaseRef();
    ref = nullptr;
    other->releaseRef();
    EXPECT_EQ(ScriptHolder::holderCount(), 1u);  // nimbo_native's
}

// ---- listener lists ----

TEST_F(ObjectTest, ListenerListKeepsPairsOnceAndInOrder) {
    eval("var log = [];"
         "function first() { log.push('first:' + (this.tag || 'global')); }"
         "var a = {tag: 'a'}, b = {tag: 'b'};");
    CoreFunction* first = CoreFunction::fromScript(ctx, eval("first"));
    CoreObject* a = CoreObject::fromScript(ctx, eval("a"));
    CoreObject* b = CoreObject::fromScript(ctx, eval("b"));
    {
        EventListenerList list;
        list.add(first, a);
        list.add(first, a);
        EXPECT_EQ(list.size(), 1u);
        list.add(first, b);
        list.add(first, nullptr);
        list.add(nullptr, a);
        EXPECT_EQ(list.size(), 3u);
        EXPECT_EQ(first->refCount(), 4);
        list.dispatch(0, nullptr);
        EXPECT_EQ(evalString("log.join()"), "first:a,first:b,first:global");
        list.remove(first, b);
        EXPECT_EQ(list.size(), 2u);
        EXPECT_EQ(b->refCount(), 1);
    }
    // The destructor gave back every reference.
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(a->refCount(), 1);
    first->releaseRef();
    a->releaseRef();
    b->releaseRef();
}

// The list is reachable from script through a small binding so that listeners can change it
// while it dispatches.
EventListenerList* gList = nullptr;

JSValueRef listenerChange(ScriptCall& call, bool add) {
    CoreFunction* fn = CoreFunction::fromScript(call.ctx, call.arg(0));
    if (fn) {
        if (add)
            gList->add(fn, nullptr);
        else
            gList->remove(fn, nullptr);
        fn->releaseRef();
    }
    return call.undefined();
}
JSValueRef addListener(ScriptCall& call) { return listenerChange(call, true); }
JSValueRef removeListener(ScriptCall& call) { return listenerChange(call, false); }

TEST_F(ObjectTest, ListenersChangedDuringDispatch) {
    EventListenerList list;
    gList = &list;
    ScriptFunctionEntry functions[] = {{"addListener", bindFunction<addListener>},
                                       {"removeListener", bindFunction<removeListener>}};
    ScriptValue::defineFunctions(ctx, global(), functions, 2);
    eval("var log = [];"
         "function one(x) { log.push('one' + x); removeListener(two); addListener(three); }"
         "function two(x) { log.push('two' + x); }"
         "function three(x) { log.push('three' + x); }"
         "addListener(one); addListener(two);");
    NativeValue arg = NativeValue::makeNumber(1);
    list.dispatch(1, &arg);
    EXPECT_EQ(evalString("log.join()"), "one1");
    eval("log = []; removeListener(one)");
    arg = NativeValue::makeNumber(2);
    list.dispatch(1, &arg);
    EXPECT_EQ(evalString("log.join()"), "three2");

    // A listener that empties the list (dropping the last references of the others) does not
    // end the dispatch in freed memory.
    eval("log = []; function clearAll() { log.push('clear'); removeListener(three); removeListener(clearAll); }"
         "addListener(clearAll);");
    list.dispatch(0, nullptr);
    EXPECT_EQ(evalString("log.join()"), "threeundefined,clear");
    EXPECT_TRUE(list.empty());
    gList = nullptr;
}

// ---- class-checked bindings ----

struct Sprite : ScriptObject {
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override { createBinding(ctx, scriptClass(), this); }
    double x = 0;
    int calls = 0;
};

struct Sound : ScriptObject {
    static ScriptClass& scriptClass() {
        static ScriptClass cls("Sound", {}, {}, nullptr);
        return cls;
    }
    void createScriptObject(JSContextRef ctx) override { createBinding(ctx, scriptClass(), this); }
};

JSValueRef moveBy(Sprite& self, ScriptCall& call) {
    ++self.calls;
    self.x += call.toNumber(0);
    return call.number(self.x);
}
JSValueRef follow(Sprite& self, ScriptCall& call) {
    Sprite* other = call.object<Sprite>(0);
    return call.boolean(other != nullptr);
}
// Native code that throws, as a vector asked for a negative size does.
JSValueRef resize(Sprite& self, ScriptCall& call) {
    std::vector<int> pixels;
    pixels.resize(static_cast<std::size_t>(call.toInt64(0)));
    return call.number(static_cast<double>(pixels.size()));
}
JSValueRef getX(Sprite& self, ScriptCall& call) { return call.number(self.x); }
void setX(Sprite& self, ScriptCall& call) {
    if (call.toNumber(0) < 0) throw std::out_of_range("x below 0");
    self.x = call.toNumber(0);
}
Sprite* makeSprite(ScriptCall& call) {
    if (call.toNumber(0) < 0) throw std::invalid_argument("negative start");
    auto* s = new Sprite();
    s->x = call.toNumber(0);
    return s;
}

ScriptClass& Sprite::scriptClass() {
    static ScriptClass cls("Sprite",
                           {{"moveBy", bindMethod<Sprite, moveBy>},
                            {"follow", bindMethod<Sprite, follow>},
                            {"resize", bindMethod<Sprite, resize>}},
                           {{"x", bindGetter<Sprite, getX>, bindSetter<Sprite, setX>}});
    return cls;
}

struct SpriteChild : Sprite {
    static ScriptClass& scriptClass() {
        static ScriptClass cls("SpriteChild", {}, {}, &Sprite::scriptClass());
        return cls;
    }
    void createScriptObject(JSContextRef ctx) override { createBinding(ctx, scriptClass(), this); }
};

TEST_F(ObjectTest, ConstructedNativeIsOwnedByItsJSObject) {
    Sprite::scriptClass().install(ctx, nimboNative(), bindConstructor<Sprite, makeSprite>);
    EXPECT_EQ(evalString("var s = new nimbo_native.Sprite(2); s.moveBy(3); s.x = s.x * 10;"
                         "[s.x, s instanceof nimbo_native.Sprite, typeof s.moveBy].join()"),
              "50,true,function");
    Sprite* native = ScriptObject::unwrap<Sprite>(ctx, eval("s"));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->refCount(), 1);  // the binding's
    EXPECT_EQ(native->calls, 1);
}

TEST_F(ObjectTest, ForeignThisOrArgumentIsRefused) {
    Sprite::scriptClass().install(ctx, nimboNative());
    auto* sprite = new Sprite();
    auto* sound = new Sound();
    auto* child = new SpriteChild();
    setGlobal("sprite", ScriptObject::toScript(ctx, sprite));
    setGlobal("sound", ScriptObject::toScript(ctx, sound));
    setGlobal("child", ScriptObject::toScript(ctx, child));
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"sprite.moveBy.call(sound, 1)", "undefined"},
        {"sprite.moveBy.call({}, 1)", "undefined"},
        {"sprite.moveBy.call(this, 1)", "undefined"},  // the global object
        {"sprite.moveBy.call(undefined, 1)", "undefined"},
        {"nimbo_native.Sprite.prototype.moveBy(1)", "undefined"},
        {"Object.getOwnPropertyDescriptor(Object.getPrototypeOf(sprite), 'moveBy') ? 'own' : 'none'", "own"},
        {"sprite.moveBy.call(5, 1)", "undefined"},
        {"sprite.moveBy.call('text', 1)", "undefined"},
        {"sprite.follow('text')", "false"},
        {"sprite.follow(3.5)", "false"},
        {"sprite.follow(-1n)", "false"},
        {"sprite.follow(Object.create(sprite))", "false"},  // inherits from a native, is none
        {"sprite.follow(sound)", "false"},
        {"sprite.follow(this)", "false"},
        {"sprite.follow(child)", "true"},  // a derived class passes
        {"sprite.follow(sprite)", "true"},
        {"sprite.moveBy.call(child, 4)", "4"},
        {"child instanceof nimbo_native.Sprite", "true"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.source), c.expected) << c.source;
    EXPECT_EQ(sprite->calls, 0);
    EXPECT_EQ(ScriptObject::unwrap<Sprite>(ctx, global()), nullptr);
    EXPECT_EQ(ScriptObject::nativeOf(ctx, global()), nullptr);
    sprite->releaseRef();
    sound->releaseRef();
    child->releaseRef();
}

TEST_F(ObjectTest, NativeExceptionsBecomeScriptErrors) {
    testsupport::LogCapture log;
    Sprite::scriptClass().install(ctx, nimboNative(), bindConstructor<Sprite, makeSprite>);
    EXPECT_EQ(evalString("var s = new nimbo_native.Sprite(1);"
                         "try { s.resize(-1); 'resized' } catch (e) { e instanceof Error && e.message.length > 0 }"),
              "true");
    EXPECT_EQ(evalString("try { s.x = -5; 'set' } catch (e) { e.message }"), "x below 0");
    EXPECT_EQ(evalString("try { new nimbo_native.Sprite(-1); 'made' } catch (e) { e.message }"), "negative start");
    // The engine goes on: the same object still works.
    EXPECT_EQ(evalString("s.resize(3)"), "3");
    EXPECT_TRUE(log.contains("ERROR", "native exception in a script call: negative start")) << log.dump();
}

// Interface objects are functions, as on the web: typeof "function", a prototype that
// points back at them, instanceof through the prototype chain, and a throw when called.
TEST_F(ObjectTest, InterfaceObjectsAreFunctionsWithTheirClassesPrototypes) {
    Sprite::scriptClass().install(ctx, nimboNative(), bindConstructor<Sprite, makeSprite>);
    Sound::scriptClass().install(ctx, nimboNative());
    auto* child = new SpriteChild();
    setGlobal("child", ScriptObject::toScript(ctx, child));
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"typeof nimbo_native.Sprite + ' ' + typeof nimbo_native.Sound", "function function"},
        {"nimbo_native.Sprite.name", "Sprite"},
        {"nimbo_native.Sprite.prototype.constructor === nimbo_native.Sprite", "true"},
        {"new nimbo_native.Sprite(1) instanceof nimbo_native.Sprite", "true"},
        {"child instanceof nimbo_native.Sprite", "true"},
        {"({}) instanceof nimbo_native.Sprite", "false"},
        {"Object.create(nimbo_native.Sprite.prototype) instanceof nimbo_native.Sprite", "true"},
        {"nimbo_native.Sprite instanceof Function", "true"},
        {"try { nimbo_native.Sprite(1); 'called' } catch (e) { e.name }", "TypeError"},
        {"Object.keys(nimbo_native.Sprite).length", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.source), c.expected) << c.source;
    child->releaseRef();
}

TEST_F(ObjectTest, NotConstructibleClassThrowsIllegalConstructor) {
    Sound::scriptClass().install(ctx, nimboNative());
    EXPECT_EQ(evalString("try { new nimbo_native.Sound(); 'made' } catch (e) { (e instanceof TypeError) + ':' + e }"),
              "true:TypeError: Illegal constructor");
    EXPECT_EQ(evalString("try { new nimbo_native.WebGLTexture(); 'made' } catch (e) { e.name + ':' + e.message }"),
              "TypeError:Illegal constructor");
}

}  // namespace
