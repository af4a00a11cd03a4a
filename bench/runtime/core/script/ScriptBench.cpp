// Costs of the script binding layer: calls from JavaScript into native methods, typed arrays
// crossing in both directions, and calls from native code into JavaScript methods.
#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/TypedArrayView.h"

using namespace nimbo;

namespace {

// A native object that script calls into; sum collects what each bound method adds, so every call
// has an effect.
struct Accumulator : ScriptObject {
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override { createBinding(ctx, scriptClass(), this); }
    double sum = 0;
};

// Adds argument 0 as a number times argument 1 as an integer; acc.add(2.5, 3) adds 7.5 to sum.
JSValueRef add(Accumulator& self, ScriptCall& call) {
    self.sum += call.toNumber(0) * call.toInt(1);
    return call.undefined();
}
// Adds the byte length of the typed array in argument 0; a Float32Array(4096) adds 16,384 on each
// call.
JSValueRef bytesOf(Accumulator& self, ScriptCall& call) {
    TypedArrayView view(call, 0);
    self.sum += static_cast<double>(view.byteLength);
    return call.undefined();
}

ScriptClass& Accumulator::scriptClass() {
    // Built once on the first call and shared by every Accumulator; the script names map to the
    // bound functions.
    static ScriptClass cls("Accumulator",
                           {{"add", bindMethod<Accumulator, add>}, {"bytesOf", bindMethod<Accumulator, bytesOf>}});
    return cls;
}

// An engine with one Accumulator as the global "acc".
struct Engine {
    // host is declared before engine, so it is built first and its address is valid here.
    Engine() : engine(&host) {
        engine.init();
        ctx = engine.context();
        acc = new Accumulator();
        ScriptValue::setProperty(ctx, JSContextGetGlobalObject(ctx), "acc", ScriptObject::toScript(ctx, acc));
    }
    // The engine is torn down before acc's own reference is dropped.
    ~Engine() {
        engine.destroy();
        acc->releaseRef();
    }
    JSValueRef eval(const char* source) {
        JSStringRef s = JSStringCreateWithUTF8CString(source);
        JSValueRef v = JSEvaluateScript(ctx, s, nullptr, nullptr, 1, nullptr);
        JSStringRelease(s);
        return v;
    }
    ScriptEngineHost host;
    ScriptEngine engine;
    JSGlobalContextRef ctx = nullptr;
    Accumulator* acc = nullptr;
};

void BM_NativeCallsFromScript(benchmark::State& state) {
    Engine e;
    // run is defined once, so each iteration times only its million calls and not the parse.
    e.eval("function run() { for (var i = 0; i < 1000000; i++) acc.add(i * 0.5, 3); }");
    for (auto _ : state) e.eval("run()");
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_NativeCallsFromScript)->Unit(benchmark::kMillisecond);

void BM_TypedArrayFromScript(benchmark::State& state) {
    Engine e;
    e.eval("var data = new Float32Array(4096);"
           "function run() { for (var i = 0; i < 10000; i++) acc.bytesOf(data); }");
    for (auto _ : state) e.eval("run()");
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TypedArrayFromScript)->Unit(benchmark::kMillisecond);

void BM_TypedArrayToScript(benchmark::State& state) {
    Engine e;
    std::vector<float> floats(static_cast<size_t>(state.range(0)), 1.0f);
    // range(0) is the float count; range(1) picks makeBorrowed when non-zero and makeTypedArray
    // when zero.
    bool borrowed = state.range(1) != 0;
    for (auto _ : state) {
        NativeValue v = borrowed ? NativeValue::makeBorrowed(NativeValue::Float32Array, floats.data(),
                                                             static_cast<uint32_t>(floats.size()))
                                 : NativeValue::makeTypedArray(NativeValue::Float32Array, floats.data(),
                                                               floats.size() * sizeof(float), false);
        // In both cases the element count is set on the value before it crosses into script.
        v.length = static_cast<uint32_t>(floats.size());
        benchmark::DoNotOptimize(NativeValue::toScript(e.ctx, v));
        NativeValue::release(v);
    }
    // Bytes are floats times 4; for example, 65,536 floats report 262,144 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<int64_t>(sizeof(float)));
}
BENCHMARK(BM_TypedArrayToScript)->Args({1024, 0})->Args({1024, 1})->Args({65536, 0})->Args({65536, 1});

void BM_CallMethodFromNative(benchmark::State& state) {
    Engine e;
    e.eval("var target = { total: 0, onMsg: function (a, b) { this.total += a * b; return this.total; } };");
    CoreObject* target = CoreObject::fromScript(e.ctx, e.eval("target"));
    // The arguments are built once; each call adds 2 × 3 = 6 to target.total.
    NativeValue args[2] = {NativeValue::makeNumber(2), NativeValue::makeNumber(3)};
    for (auto _ : state) {
        NativeValue r = target->callMethodByIndex(NativeValue::Number, kNameOnMsg, 2, args);
        benchmark::DoNotOptimize(r.payload.number);
    }
    // Drops the reference that fromScript returned; the engine is destroyed afterwards, when e
    // leaves scope.
    target->releaseRef();
}
BENCHMARK(BM_CallMethodFromNative);

void BM_CallMethodByName(benchmark::State& state) {
    Engine e;
    e.eval("var target = { total: 0, step: function (a) { this.total += a; } };");
    CoreObject* target = CoreObject::fromScript(e.ctx, e.eval("target"));
    // step declares one parameter, so each call adds 1 to total and the 2 is ignored.
    for (auto _ : state) target->callMethodIntInt("step", 1, 2);
    target->releaseRef();
}
BENCHMARK(BM_CallMethodByName);

}  // namespace
