// Conversions between native values and JavaScript values, and the typed-array views.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ScriptFixture.h"
#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptValueEncoding.h"
#include "runtime/core/script/TypedArrayView.h"

// An engine debugging entry point that forces a full collection at once; used below to run
// collections while an array is being built.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

using namespace nimbo;
using scripttest::Counted;
using scripttest::ScriptTest;

namespace {

class ValueTest : public ScriptTest {
protected:
    // Each test here needs a live context, so the engine starts with the default host settings
    // before each test body.
    void SetUp() override {
        ScriptTest::SetUp();
        start();
    }
};

TEST_F(ValueTest, FromScriptGivesTheNaturalKind) {
    struct Case {
        const char* source;
        uint8_t tag;
        uint8_t flags;
        uint32_t length;
        double number;
    } cases[] = {
        {"undefined", NativeValue::Undefined, 0, 0, 0},
        {"NaN", NativeValue::Number, 0, 0, 0},
        {"-2.5", NativeValue::Number, 0, 0, -2.5},
        {"true", NativeValue::Bool, 0, 0, 0},
        {"null", NativeValue::Object, 0, 0, 0},
        {"'h\\u00e9'", NativeValue::String, 0, 3, 0},
        {"new Uint8ClampedArray(5)", NativeValue::Uint8Array, NativeValue::Allocated, 5, 0},
        {"new Float64Array(3)", NativeValue::Float64Array, NativeValue::Allocated, 3, 0},
        {"new Int16Array(8).subarray(2, 6)", NativeValue::Int16Array, NativeValue::Allocated, 4, 0},
        {"new ArrayBuffer(12)", NativeValue::ArrayBuffer, NativeValue::Allocated, 12, 0},
    };
    // Each row gives a script literal and the tag, flags and length fromScript must give. The NaN
    // row expects a number equal to 0, which a NaN never is, so fromScript turns NaN into 0. The
    // string row is two characters, the second U+00E9, which is two bytes in UTF-8, so a length of
    // 3 counts bytes. subarray(2, 6) gives 4 elements, so typed arrays count elements.
    for (const Case& c : cases) {
        NativeValue v = NativeValue::fromScript(ctx, eval(c.source));
        EXPECT_EQ(v.tag, c.tag) << c.source;
        EXPECT_EQ(v.flags, c.flags) << c.source;
        EXPECT_EQ(v.length, c.length) << c.source;
        if (c.tag == NativeValue::Number) {
            EXPECT_EQ(v.payload.number, c.number) << c.source;
        }
        if (c.tag == NativeValue::Object) {
            EXPECT_EQ(v.payload.object, nullptr) << c.source;
        }
        // Called for every row, whether or not the value carries the Allocated flag.
        NativeValue::release(v);
    }
}

TEST_F(ValueTest, FromScriptOfAFunctionHoldsOneCoreFunction) {
    JSValueRef fn = eval("(function () { return 7; })");
    NativeValue a = NativeValue::fromScript(ctx, fn);
    // The same function converted a second time, through fromScriptAs, gives back the same holder,
    // not a new one. Each conversion adds one reference, hence a count of 2.
    NativeValue b = NativeValue::fromScriptAs(NativeValue::Object, ctx, fn);
    ASSERT_EQ(a.tag, NativeValue::Object);
    auto* holder = dynamic_cast<CoreFunction*>(a.payload.object);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(b.payload.object, holder);
    EXPECT_EQ(holder->refCount(), 2);
    // Asks for a Number result and passes no arguments; the function's 7 comes back in the number
    // payload.
    NativeValue result = holder->call(NativeValue::Number, nullptr, 0, nullptr);
    EXPECT_EQ(result.payload.number, 7);
    NativeValue::release(b);
    NativeValue::release(a);  // the last reference: the holder lets go of the function
    EXPECT_EQ(ScriptHolder::holderCount(), 1u);  // only nimbo_native's holder is left
}

TEST_F(ValueTest, FromScriptAsTypedArrayNeedsTheMatchingType) {
    struct Case {
        uint8_t kind;
        const char* source;
        uint32_t length;  // 0 and no data when the types do not match
    } cases[] = {
        {NativeValue::Int32Array, "new Float32Array(4)", 0},
        {NativeValue::Int32Array, "new Int32Array(4)", 4},
        {NativeValue::Uint8Array, "new Uint8ClampedArray(6)", 6},
        {NativeValue::Uint8Array, "new Int8Array(6)", 0},
        {NativeValue::ArrayBuffer, "new Uint8Array(6)", 0},
        {NativeValue::ArrayBuffer, "new ArrayBuffer(6)", 6},
        {NativeValue::Float32Array, "[1, 2]", 0},
    };
    for (const Case& c : cases) {
        NativeValue v = NativeValue::fromScriptAs(c.kind, ctx, eval(c.source));
        EXPECT_EQ(v.tag, c.kind) << c.source;
        EXPECT_EQ(v.length, c.length) << c.source;
        // The data pointer is null exactly when the length is 0. Even a mismatch keeps the
        // asked-for tag and the Allocated flag. A clamped array passes as Uint8Array, but an
        // Int8Array does not, nor a Uint8Array asked for as a buffer.
        EXPECT_EQ(v.payload.bytes == nullptr, c.length == 0) << c.source;
        EXPECT_EQ(v.flags, NativeValue::Allocated) << c.source;
        NativeValue::release(v);
    }
}

// A typed array taken from the script is a copy: what the script does to its buffer
// afterwards (writes, a transfer that detaches it) leaves the value as it was.
TEST_F(ValueTest, FromScriptCopiesTheScriptsBytes) {
    eval("var bytes = new Uint8Array([1, 2, 3, 4]);");
    NativeValue natural = NativeValue::fromScript(ctx, eval("bytes"));
    // The buffer behind the same bytes, asked for as an ArrayBuffer, gives a second, separate
    // copy.
    NativeValue asked = NativeValue::fromScriptAs(NativeValue::ArrayBuffer, ctx, eval("bytes.buffer"));
    // Where the engine has ArrayBuffer.prototype.transfer the buffer is detached; otherwise a
    // second byte is overwritten. Either way both copies must still read 1,2,3,4.
    eval("bytes[0] = 9; if (bytes.buffer.transfer) bytes.buffer.transfer(); else bytes[1] = 9;");
    const auto* a = static_cast<const std::uint8_t*>(natural.payload.bytes);
    const auto* b = static_cast<const std::uint8_t*>(asked.payload.bytes);
    ASSERT_EQ(natural.length, 4u);
    ASSERT_EQ(asked.length, 4u);
    EXPECT_EQ(std::vector<int>(a, a + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{1, 2, 3, 4}));
    NativeValue::release(natural);
    NativeValue::release(asked);
}

TEST_F(ValueTest, FromScriptAsOtherKinds) {
    NativeValue n = NativeValue::fromScriptAs(NativeValue::Number, ctx, eval("'12.5'"));
    EXPECT_EQ(n.payload.number, 12.5);
    NativeValue nan = NativeValue::fromScriptAs(NativeValue::Number, ctx, eval("'x'"));
    // Text that is not a number gives 0 here, not NaN.
    EXPECT_EQ(nan.payload.number, 0);
    NativeValue s = NativeValue::fromScriptAs(NativeValue::String, ctx, eval("1"));
    EXPECT_EQ(NativeValue::toString(s), "1");
    NativeValue b = NativeValue::fromScriptAs(NativeValue::Bool, ctx, eval("'0'"));
    // Any non-empty string is truthy in script, so '0' converts to true.
    EXPECT_TRUE(NativeValue::toBool(b));
    // A primitive asked for as an Object gives the Object tag with a null payload; it is not
    // boxed.
    NativeValue o = NativeValue::fromScriptAs(NativeValue::Object, ctx, eval("5"));
    EXPECT_EQ(o.tag, NativeValue::Object);
    EXPECT_EQ(o.payload.object, nullptr);
    // Each element is converted on its own: the plain object becomes a CoreObject, the number an
    // empty slot, and the function a CoreFunction.
    NativeValue arr = NativeValue::fromScriptAs(NativeValue::ObjectArray, ctx, eval("[{}, 3, function () {}]"));
    ASSERT_EQ(arr.length, 3u);
    EXPECT_NE(dynamic_cast<CoreObject*>(arr.payload.objects[0]), nullptr);
    EXPECT_EQ(arr.payload.objects[1], nullptr);
    EXPECT_NE(dynamic_cast<CoreFunction*>(arr.payload.objects[2]), nullptr);
    // An object that only has a length is not an array, so the result is empty.
    NativeValue notArray = NativeValue::fromScriptAs(NativeValue::ObjectArray, ctx, eval("({length: 2})"));
    EXPECT_EQ(notArray.length, 0u);
    for (NativeValue* v : {&n, &nan, &s, &b, &o, &arr, &notArray}) NativeValue::release(*v);
}

TEST_F(ValueTest, ScriptValueNumberReadings) {
    struct Case {
        const char* source;
        int32_t asInt;
        uint32_t asUInt;
        bool truth;
    } cases[] = {
        {"3e9", static_cast<int32_t>(3000000000LL - 4294967296LL), 3000000000u, true},
        {"-2.7", -2, static_cast<uint32_t>(-2), true},
        {"undefined", 0, 0, false},
        {"null", 0, 0, false},
        {"NaN", 0, 0, false},
        {"true", 1, 1, true},
        {"''", 0, 0, false},
        {"'42'", 42, 42, true},
        {"({})", 0, 0, true},
        // Modulo 2^32 past the 64-bit range too, as the web reads an integer argument.
        {"1e300", 0, 0, true},
        {"Infinity", 0, 0, true},
        {"-Infinity", 0, 0, true},
        {"2 ** 64 + 4096", 4096, 4096u, true},
        {"-(2 ** 64) - 4096", -4096, static_cast<uint32_t>(-4096), true},
        {"-0", 0, 0, false},
    };
    // The integer readings wrap modulo 2^32. 3e9 as int is 3000000000 - 4294967296 = -1294967296.
    // -2.7 truncates toward zero to -2, which as unsigned is 4294967294. 2^64 + 4096 is exact as a
    // double, and modulo 2^32 it leaves 4096. NaN and both infinities read as 0, and ({}) reads as
    // 0 but is truthy.
    for (const Case& c : cases) {
        JSValueRef v = eval(c.source);
        EXPECT_EQ(ScriptValue::toInt(ctx, v), c.asInt) << c.source;
        EXPECT_EQ(ScriptValue::toUInt(ctx, v), c.asUInt) << c.source;
        EXPECT_EQ(ScriptValue::toBool(ctx, v), c.truth) << c.source;
    }
    // Stops if ScriptValueEncoding does not recognise the running engine's encoding, since the
    // checks below read that encoding.
    ASSERT_TRUE(ScriptValueEncoding::current().known);
    // Values that are neither numbers nor objects in the engine's encoding.
    for (const char* source : {"-1n", "12345678901234567890n", "Symbol('s')"}) {
        EXPECT_NE(ScriptValue::typeOf(ctx, eval(source)), ScriptValue::Number) << source;
        EXPECT_FALSE(ScriptValue::isObject(ctx, eval(source))) << source;
    }
    // -0 still classifies as a Number, even though it is falsy and reads as the integer 0.
    EXPECT_EQ(ScriptValue::typeOf(ctx, eval("-0")), ScriptValue::Number);
    // Numbers boxed natively read back in script exactly.
    const double numbers[] = {0.0, -0.0, 2147483647.0, -2147483648.0, 2147483648.0, 0.1, -1e300, NAN, INFINITY};
    JSValueRef boxed[9];
    for (int i = 0; i < 9; ++i) boxed[i] = ScriptValue::makeNumber(ctx, numbers[i]);
    setGlobal("boxed", ScriptValue::makeArray(ctx, 9, boxed));
    // Object.is picks out -0, which String() would print as 0.
    EXPECT_EQ(evalString("boxed.map(function (x) { return Object.is(x, -0) ? '-0' : String(x); }).join()"),
              "0,-0,2147483647,-2147483648,2147483648,0.1,-1e+300,NaN,Infinity");
    for (int i = 0; i < 9; ++i) {
        // Reads each element back natively. The const_cast turns the evaluated array value into an
        // object handle.
        double back = ScriptValue::toNumber(ctx, ScriptValue::getPropertyAtIndex(ctx, const_cast<JSObjectRef>(
                                                                                         eval("boxed")), i));
        if (std::isnan(numbers[i]))
            EXPECT_TRUE(std::isnan(back));
        else
            EXPECT_TRUE(back == numbers[i] && std::signbit(back) == std::signbit(numbers[i])) << i;
    }
    // undefined reads as 0 here, though script's Number(undefined) is NaN; a non-numeric string
    // stays NaN.
    EXPECT_EQ(ScriptValue::toNumber(ctx, eval("undefined")), 0);
    EXPECT_TRUE(std::isnan(ScriptValue::toNumber(ctx, eval("'abc'"))));
    // A null value handle is read as undefined: 0 as an int and "undefined" as text.
    EXPECT_EQ(ScriptValue::toInt(ctx, nullptr), 0);
    EXPECT_EQ(ScriptValue::stringOf(ctx, nullptr), "undefined");
    EXPECT_EQ(ScriptValue::toJSON(ctx, eval("({a: [1, 'x']})")), "{\"a\":[1,\"x\"]}");
}

TEST_F(ValueTest, ScriptValueExceptionsGoToTheOutPointer) {
    JSValueRef thrower = eval("({toString() { throw new Error('no'); }, valueOf() { throw 'nan'; }})");
    JSValueRef exception = nullptr;
    // toString throws. The exception lands in the out pointer, and an empty string handle is still
    // returned, which the caller must release.
    JSStringRef s = ScriptValue::toStringCopy(ctx, thrower, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(JSStringGetLength(s), 0u);  // the interned empty name
    JSStringRelease(s);
    exception = nullptr;
    // valueOf throws the primitive 'nan'. The result is 0, and the thrown string sits in the out
    // pointer.
    EXPECT_EQ(ScriptValue::toNumber(ctx, thrower, &exception), 0);
    EXPECT_EQ(ScriptValue::toStdString(ctx, exception), "nan");
    exception = nullptr;
    // A self-referencing object makes JSON serialisation throw, which gives an empty string with
    // the exception reported.
    EXPECT_EQ(ScriptValue::toJSON(ctx, eval("(function(){ var a = {}; a.a = a; return a; })()"), &exception), "");
    EXPECT_NE(exception, nullptr);
}

TEST_F(ValueTest, NativeValueReadings) {
    NativeValue one = NativeValue::makeNumber(1);
    NativeValue none = NativeValue::makeObject(nullptr);
    NativeValue text = NativeValue::makeString("12.5abc");
    NativeValue word = NativeValue::makeString("abc");
    NativeValue floats = NativeValue::makeTypedArray(NativeValue::Float32Array, nullptr, 12, false);
    // The third argument is a byte count. length is the element count, here 3 floats of 4 bytes,
    // and is set separately; byteLength then reports the 12.
    floats.length = 3;
    // Numbers print with six decimals, as printf's %f does, while a typed array prints as empty
    // text.
    EXPECT_EQ(NativeValue::toString(one), "1.000000");
    EXPECT_EQ(NativeValue::toString(none), "null");
    EXPECT_EQ(NativeValue::toString(NativeValue::undefined()), "undefined");
    EXPECT_EQ(NativeValue::toString(NativeValue::makeBool(false)), "false");
    EXPECT_EQ(NativeValue::toString(floats), "");
    // A leading numeric part is parsed, so "12.5abc" gives 12.5; text with no leading number gives
    // 0.
    EXPECT_EQ(NativeValue::toNumber(text), 12.5);
    EXPECT_EQ(NativeValue::toNumber(word), 0);
    EXPECT_EQ(NativeValue::byteLength(floats), 12u);
    // A typed array counts as true, yet the non-empty string "12.5abc" counts as false, unlike
    // script truthiness.
    EXPECT_TRUE(NativeValue::toBool(floats));
    EXPECT_FALSE(NativeValue::toBool(none));
    EXPECT_FALSE(NativeValue::toBool(text));
    // A null C string makes an Object value holding null, not an empty string.
    EXPECT_EQ(NativeValue::makeString(static_cast<const char*>(nullptr)).tag, NativeValue::Object);
    for (NativeValue* v : {&text, &word, &floats}) NativeValue::release(*v);
}

TEST_F(ValueTest, ToScriptCopiesOwnedArraysAndWrapsBorrowedOnes) {
    uint8_t bytes[4] = {1, 2, 3, 4};
    // This array is copied into script when toScript runs. The borrowed one wraps the caller's
    // memory, so native writes show through and script writes reach bytes.
    NativeValue copied = NativeValue::makeTypedArray(NativeValue::Uint8Array, bytes, 4, false);
    copied.length = 4;
    NativeValue borrowed = NativeValue::makeBorrowed(NativeValue::Uint8Array, bytes, 4);
    setGlobal("copied", NativeValue::toScript(ctx, copied));
    setGlobal("borrowed", NativeValue::toScript(ctx, borrowed));
    // Changed after both conversions: the copy still reads 1, while the borrowed view reads 9.
    bytes[0] = 9;
    EXPECT_EQ(evalString("copied[0] + ',' + borrowed[0] + ',' + (borrowed instanceof Uint8Array)"), "1,9,true");
    eval("borrowed[3] = 40");
    EXPECT_EQ(bytes[3], 40);
    NativeValue::release(copied);
    NativeValue::release(borrowed);

    // A zero-byte array with no data still becomes a real Float32Array, of length 0.
    NativeValue empty = NativeValue::makeTypedArray(NativeValue::Float32Array, nullptr, 0, false);
    setGlobal("empty", NativeValue::toScript(ctx, empty));
    EXPECT_EQ(evalString("empty.constructor.name + ':' + empty.length"), "Float32Array:0");
    NativeValue buffer = NativeValue::makeTypedArray(NativeValue::ArrayBuffer, bytes, 4, false);
    buffer.length = 4;
    setGlobal("buffer", NativeValue::toScript(ctx, buffer));
    // bytes[0] is already 9 when the buffer is made, so a Uint8Array over it reads 9.
    EXPECT_EQ(evalString("buffer.byteLength + ':' + new Uint8Array(buffer)[0]"), "4:9");
    NativeValue::release(buffer);

    struct Case {
        NativeValue value;
        const char* expected;
    } cases[] = {
        {NativeValue::makeNumber(2.5), "number:2.5"},
        {NativeValue::makeBool(true), "boolean:true"},
        {NativeValue::makeName(kNameOnSuccess), "string:onSuccess"},
        {NativeValue::null(), "object:null"},
        {NativeValue::undefined(), "undefined:undefined"},
    };
    for (Case& c : cases) {
        // Each value is converted and read back through typeof and string concatenation; 2.5 gives
        // "number:2.5".
        setGlobal("v", NativeValue::toScript(ctx, c.value));
        EXPECT_EQ(evalString("typeof v + ':' + v"), c.expected);
    }
}

TEST_F(ValueTest, ObjectArraysCarryReferencesAndOrder) {
    int deaths = 0;
    ScriptObject* a = CoreObject::fromScript(ctx, eval("({name: 'a'})"));
    ScriptObject* b = CoreObject::fromScript(ctx, eval("({name: 'b'})"));
    ScriptObject* elements[3] = {a, nullptr, b};
    // Without taking ownership, makeObjectArray adds its own reference to each non-null element,
    // so a goes from 1 to 2.
    NativeValue array = NativeValue::makeObjectArray(elements, 3, false);
    EXPECT_EQ(a->refCount(), 2);
    setGlobal("arr", NativeValue::toScript(ctx, array));
    // The null slot becomes script null.
    EXPECT_EQ(evalString("arr.length + ':' + arr[0].name + ':' + arr[1] + ':' + arr[2].name"), "3:a:null:b");
    NativeValue::release(array);
    // Release drops the array's references, back to the single one fromScript gave.
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(b->refCount(), 1);

    // Ten elements take the path beyond the local argument storage.
    auto** many = static_cast<ScriptObject**>(std::malloc(10 * sizeof(ScriptObject*)));
    for (int i = 0; i < 10; ++i) many[i] = new Counted(&deaths);
    NativeValue big = NativeValue::makeObjectArray(many, 10, true);  // takes the block and the references
    setGlobal("big", NativeValue::toScript(ctx, big));
    EXPECT_EQ(evalString("big.length + ':' + big.every(function (o) { return o instanceof Object; })"), "10:true");
    NativeValue::release(big);
    EXPECT_EQ(deaths, 0);  // the JS objects and the live list still hold them
    // Destroying the engine frees the script objects, which drops the last references and deletes
    // all ten.
    engine->destroy();
    EXPECT_EQ(deaths, 10);
    // a and b still hold the reference fromScript gave them, which the test itself must drop.
    a->releaseRef();
    b->releaseRef();
}

// A call of one argument, as a binding gets it.
struct OneArgument {
    // call holds the addresses of this object's own value and thrown fields, so a OneArgument must
    // stay where it was built while call is in use. thrown receives any exception that a view
    // raises.
    OneArgument(JSContextRef ctx, JSValueRef value) : value(value), call{ctx, nullptr, 1, &this->value, &thrown} {}
    JSValueRef value;
    JSValueRef thrown = nullptr;
    ScriptCall call;
};

TEST_F(ValueTest, TypedArrayViews) {
    OneArgument slice(ctx, eval("var base = new Int32Array([10, 20, 30, 40]); base.subarray(1, 3)"));
    TypedArrayView view(slice.call, 0);
    // subarray(1, 3) spans two 4-byte elements, which is 8 bytes, and data points straight into
    // base's buffer at the 20, with no copy.
    ASSERT_EQ(view.byteLength, 8u);
    EXPECT_EQ(view.elementKind, TypedArrayView::Int32);
    EXPECT_EQ(static_cast<int32_t*>(view.data)[0], 20);
    EXPECT_FALSE(view.ownsCopy);

    OneArgument pair(ctx, eval("[1, 2]"));
    // A plain array is not a typed array, so a plain TypedArrayView gives no data and the kind
    // None.
    TypedArrayView none(pair.call, 0);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.elementKind, TypedArrayView::None);

    // A DataView shows its window on its buffer, of no element kind.
    OneArgument window(ctx, eval("var dvBytes = new Uint8Array([1, 2, 3, 4, 5, 6]); new DataView(dvBytes.buffer, 2, 3)"));
    TypedArrayView dataView(window.call, 0);
    ASSERT_EQ(dataView.byteLength, 3u);
    EXPECT_EQ(dataView.elementKind, TypedArrayView::DataView);
    // The window starts at offset 2 of the bytes 1 to 6, so its first byte is 3 and its length is
    // 3.
    EXPECT_EQ(static_cast<uint8_t*>(dataView.data)[0], 3);

    {
        OneArgument whole(ctx, eval("base"));
        WritableTypedArrayView writable(whole.call, 0);
        // A write through the writable view lands in base itself.
        static_cast<int32_t*>(writable.data)[3] = 99;
    }
    EXPECT_EQ(evalString("base[3]"), "99");

    // A plain array is converted element by element into an owned int copy: 1.9 truncates to 1,
    // NaN gives 0, -3.5 gives -3, and the string '7' parses to 7.
    OneArgument mixed(ctx, eval("[1.9, NaN, -3.5, '7']"));
    Int32ArrayView ints(mixed.call, 0);
    ASSERT_EQ(ints.count(), 4u);
    EXPECT_TRUE(ints.ownsCopy);
    EXPECT_EQ(ints.ints()[0], 1);
    EXPECT_EQ(ints.ints()[1], 0);
    EXPECT_EQ(ints.ints()[2], -3);
    EXPECT_EQ(ints.ints()[3], 7);
    // A typed array of another kind is read as the numbers it holds, into a copy.
    OneArgument floatArray(ctx, eval("new Float32Array([1.9, -2.5, NaN])"));
    Int32ArrayView otherKind(floatArray.call, 0);
    ASSERT_EQ(otherKind.count(), 3u);
    EXPECT_TRUE(otherKind.ownsCopy);
    EXPECT_EQ(otherKind.ints()[0], 1);
    EXPECT_EQ(otherKind.ints()[1], -2);
    EXPECT_EQ(otherKind.ints()[2], 0);
    OneArgument wordArray(ctx, eval("new Uint16Array([65535, 2])"));
    Float32ArrayView words(wordArray.call, 0);
    ASSERT_EQ(words.count(), 2u);
    // 65535 fits a float exactly.
    EXPECT_EQ(words.floats()[0], 65535.0f);
    OneArgument bytesOnly(ctx, eval("new DataView(new ArrayBuffer(8))"));
    // A DataView has no element kind to read numbers from, so a float view of it gets no data.
    EXPECT_EQ(Float32ArrayView(bytesOnly.call, 0).data, nullptr);

    OneArgument halfAndNaN(ctx, eval("[0.5, NaN]"));
    Float32ArrayView floats(halfAndNaN.call, 0);
    ASSERT_EQ(floats.count(), 2u);
    EXPECT_EQ(floats.floats()[0], 0.5f);
    // NaN becomes 0 in a float copy as well.
    EXPECT_EQ(floats.floats()[1], 0.0f);
    OneArgument directFloats(ctx, eval("new Float32Array([2.25])"));
    Float32ArrayView direct(directFloats.call, 0);
    // A Float32Array already matches, so the view points at its memory and makes no copy.
    EXPECT_FALSE(direct.ownsCopy);
    EXPECT_EQ(direct.floats()[0], 2.25f);

    OneArgument clampedArray(ctx, eval("new Uint8ClampedArray([5, 6])"));
    ByteArrayView clamped(clampedArray.call, 0);
    EXPECT_EQ(clamped.byteLength, 2u);
    // A clamped array counts as bytes and is viewed directly; isPlainArray stays false.
    EXPECT_FALSE(clamped.isPlainArray);
    {
        OneArgument plainArray(ctx, eval("var plain = [7, 7, 7, 7]; plain"));
        ByteArrayView plain(plainArray.call, 0);
        ASSERT_EQ(plain.byteLength, 4u);
        EXPECT_EQ(std::memcmp(plain.bytes(), "\0\0\0\0", 4), 0);  // elements are not read
        for (int i = 0; i < 4; ++i) plain.bytes()[i] = static_cast<uint8_t>(250 + i);
    }
    // Once the view's scope closes, the array holds the bytes written through it.
    EXPECT_EQ(evalString("plain.join(',')"), "250,251,252,253");

    // A sparse plain array whose length would make native code allocate and walk billions
    // of elements gives an empty view, checked before anything is allocated.
    OneArgument sparse(ctx, eval("var sparse = []; sparse.length = 4294967295; sparse"));
    Int32ArrayView hugeInts(sparse.call, 0);
    Float32ArrayView hugeFloats(sparse.call, 0);
    ByteArrayView hugeBytes(sparse.call, 0);
    for (const TypedArrayView* v : {static_cast<const TypedArrayView*>(&hugeInts),
                                    static_cast<const TypedArrayView*>(&hugeFloats),
                                    static_cast<const TypedArrayView*>(&hugeBytes)}) {
        EXPECT_EQ(v->data, nullptr);
        EXPECT_EQ(v->byteLength, 0u);
        EXPECT_FALSE(v->ownsCopy);
    }
    // 2^24 + 1 elements is already refused: a plain array gets no int data, and a typed array that
    // would need a float copy gets none either.
    OneArgument longer(ctx, eval("sparse.length = 16777217; sparse"));
    EXPECT_EQ(Int32ArrayView(longer.call, 0).data, nullptr);
    OneArgument longerTyped(ctx, eval("new Uint8Array(16777217)"));
    EXPECT_EQ(Float32ArrayView(longerTyped.call, 0).data, nullptr);
}

// Views of resizable buffers are refused with a TypeError, as the web's bindings refuse
// them; so are views of shared memory unless the call takes it. A page that replaced the
// engine's `resizable` getter does not change the answer.
TEST_F(ValueTest, ViewsRefuseResizableAndSharedBuffers) {
    struct Case {
        const char* source;
        TypedArrayView::Accepts accepts;
        bool refused;
    } cases[] = {
        {"new Uint8Array(new ArrayBuffer(8, {maxByteLength: 64}))", TypedArrayView::FixedBuffers, true},
        {"new ArrayBuffer(8, {maxByteLength: 64})", TypedArrayView::SharedMemory, true},
        {"new DataView(new ArrayBuffer(8, {maxByteLength: 64}))", TypedArrayView::FixedBuffers, true},
        {"new Float32Array(new WebAssembly.Memory({initial: 1, maximum: 1, shared: true}).buffer)",
         TypedArrayView::FixedBuffers, true},
        {"new Float32Array(new WebAssembly.Memory({initial: 1, maximum: 1, shared: true}).buffer)",
         TypedArrayView::SharedMemory, false},
        {"new Uint8Array(8)", TypedArrayView::FixedBuffers, false},
        {"new ArrayBuffer(8)", TypedArrayView::FixedBuffers, false},
    };
    // The replaced getter makes resizable buffers claim false. The refusals below still hold, so
    // the check does not rely on that getter.
    eval("Object.defineProperty(ArrayBuffer.prototype, 'resizable', {get: function () { return false; }})");
    for (const Case& c : cases) {
        OneArgument argument(ctx, eval(c.source));
        // accepts chooses what the call takes. Shared memory is refused under FixedBuffers and
        // allowed under SharedMemory, while resizable buffers are refused under both.
        TypedArrayView view(argument.call, 0, c.accepts);
        EXPECT_EQ(view.refused, c.refused) << c.source;
        // A refusal sets the call's thrown value to a TypeError and leaves data null.
        EXPECT_EQ(argument.thrown != nullptr, c.refused) << c.source;
        EXPECT_EQ(view.data != nullptr, !c.refused) << c.source;
        if (argument.thrown) {
            setGlobal("thrown", argument.thrown);
            EXPECT_EQ(evalString("thrown instanceof TypeError"), "true") << c.source;
        }
    }
}

// While a view of a call's bytes is open, the call runs no page script: an object argument
// converted then reads as undefined, and its valueOf is not called. A number converted before
// the view keeps its value.
TEST_F(ValueTest, AnOpenViewStopsConversionsThatRunScript) {
    eval("var calls = 0; var sized = {valueOf: function () { calls++; return 4; }};");
    JSValueRef args[4] = {eval("new Uint8Array(16)"), eval("sized"), eval("[1, 2]"), eval("sized")};
    JSValueRef thrown = nullptr;
    ScriptCall call{ctx, nullptr, 4, args, &thrown};
    // The first conversion runs valueOf once, so calls becomes 1.
    EXPECT_EQ(call.toInt(1), 4);
    {
        TypedArrayView view(call, 0);
        // openViews counts the views alive on the call; it falls back to 0 when this scope ends.
        EXPECT_EQ(call.openViews, 1u);
        EXPECT_EQ(call.toInt(1), 4);
        // Argument 3 is the same object but has not been converted, so while the view is open it
        // reads as 0 and "undefined".
        EXPECT_EQ(call.toInt(3), 0);
        EXPECT_EQ(call.toString(3), "undefined");
        // A plain array's copy would run script too.
        Float32ArrayView copy(call, 2);
        EXPECT_EQ(copy.data, nullptr);
    }
    EXPECT_EQ(call.openViews, 0u);
    EXPECT_EQ(evalString("calls"), "1");
}

// An exception thrown by an argument's conversion becomes the call's, and no later
// conversion of the call runs page script; each number is converted once however often it
// is read.
TEST_F(ValueTest, AThrowingConversionIsTheCallsExceptionAndTheLastScriptRun) {
    eval("var calls = 0; var counted = {valueOf: function () { calls++; return 7; }};"
         "var throwing = {valueOf: function () { throw new Error('from valueOf'); },"
         "                toString: function () { throw new Error('from toString'); }};");
    JSValueRef args[3] = {eval("counted"), eval("throwing"), eval("counted")};
    JSValueRef thrown = nullptr;
    ScriptCall call{ctx, nullptr, 3, args, &thrown};
    EXPECT_EQ(call.toInt(0), 7);
    EXPECT_EQ(call.toFloat(0), 7.0f);
    EXPECT_FALSE(call.numbers(3));
    ASSERT_TRUE(call.threw());
    EXPECT_EQ(ScriptValue::stringOf(ctx, thrown), "Error: from valueOf");
    // Argument 2 is the counted object, not converted before the throw. It now reads 0 without
    // running valueOf, so calls stays at 1.
    EXPECT_EQ(call.toInt(2), 0);
    // The throwing argument's toString is not run: it reads as undefined, and the first exception
    // stays in thrown.
    EXPECT_EQ(call.toString(1), "undefined");
    EXPECT_EQ(ScriptValue::stringOf(ctx, thrown), "Error: from valueOf");
    EXPECT_EQ(evalString("calls"), "1");

    // A string conversion throws the same way.
    JSValueRef again = nullptr;
    ScriptCall text{ctx, nullptr, 3, args, &again};
    // On a fresh call the string conversion does run toString, which throws; the result is empty
    // text, not "undefined".
    EXPECT_EQ(text.toString(1), "");
    EXPECT_EQ(ScriptValue::stringOf(ctx, again), "Error: from toString");
}

// A call whose conversion threw gets no bytes: each view of it is refused, a plain array is
// not copied, and the exception stays the conversion's. (A binding that went on would act
// on the number 0 that the thrown conversion read as.)
TEST_F(ValueTest, ViewsOfACallThatThrewAreRefused) {
    eval("var throwing = {valueOf: function () { throw new Error('from valueOf'); }};");
    JSValueRef args[4] = {eval("throwing"), eval("new Float32Array(4)"), eval("[1, 2]"), eval("new Uint8Array(4)")};
    JSValueRef thrown = nullptr;
    ScriptCall call{ctx, nullptr, 4, args, &thrown};
    EXPECT_EQ(call.toInt(0), 0);
    ASSERT_TRUE(call.threw());
    TypedArrayView view(call, 1);
    Float32ArrayView copy(call, 2);
    ByteArrayView bytes(call, 3);
    for (const TypedArrayView* v : {static_cast<const TypedArrayView*>(&view), static_cast<const TypedArrayView*>(&copy),
                                    static_cast<const TypedArrayView*>(&bytes)}) {
        EXPECT_TRUE(v->refused);
        EXPECT_EQ(v->data, nullptr);
        EXPECT_EQ(v->byteLength, 0u);
    }
    // Refused views never count as open.
    EXPECT_EQ(call.openViews, 0u);
    EXPECT_EQ(ScriptValue::stringOf(ctx, thrown), "Error: from valueOf");
}

TEST_F(ValueTest, ArrayBuilders) {
    // Strings go in as UTF-8 and come back byte for byte in script.
    JSObjectRef strings = makeStringArray(ctx, {"a", "\xE4\xBD\xA0"});
    setGlobal("s", strings);
    EXPECT_EQ(evalString("s.length + s[0] + s[1]"), "2a\xE4\xBD\xA0");

    ScriptObject* first = CoreObject::fromScript(ctx, eval("({id: 'first'})"));
    ScriptObject* objects[2] = {first, nullptr};
    int numbers[2] = {5, -6};
    // The builder takes over one reference per object, so one is added first to keep the test's
    // own.
    first->addRef();  // one reference is handed over
    setGlobal("pairs", makeObjectNumberArray(ctx, 2, objects, numbers));
    // Objects and numbers alternate: pair i is objects[i] then numbers[i], and a null object
    // becomes null.
    EXPECT_EQ(evalString("pairs.length + ':' + pairs[0].id + ':' + pairs[1] + ':' + pairs[2] + ':' + pairs[3]"),
              "4:first:5:null:-6");
    // The handed-over reference has been used up by the builder, leaving only the test's.
    EXPECT_EQ(first->refCount(), 1);
    first->releaseRef();
}

// Elements made one by one, with collections while the array grows (as the allocation of
// a later element may run one): every element made before is still there, each its own.
TEST_F(ValueTest, ArrayBuilderKeepsItsElementsThroughCollections) {
    ScriptArrayBuilder builder(ctx);
    for (int i = 0; i < 3000; ++i) {
        // The item is pushed before it is filled, so while its name and the next string are
        // allocated, only the builder keeps it alive.
        JSObjectRef item = ScriptValue::makeObject(ctx);
        builder.push(item);
        ScriptValue::setProperty(ctx, item, "name", ScriptValue::makeString(ctx, "item " + std::to_string(i)));
        builder.push(ScriptValue::makeString(ctx, "text " + std::to_string(i)));
        // A full collection every 500 rounds, six in all.
        if (i % 500 == 499) JSSynchronousGarbageCollectForDebugging(ctx);
    }
    EXPECT_EQ(builder.length(), 6000u);
    setGlobal("built", builder.array());
    // Even index i holds the object named item i/2, and odd index i the string text i/2. The
    // filter counts mismatches, which must be 0.
    EXPECT_EQ(evalString("built.length + ':' + built.filter(function (v, i) {"
                         "  var n = i >> 1;"
                         "  return i % 2 ? v !== 'text ' + n : v.name !== 'item ' + n;"
                         "}).length"),
              "6000:0");
}

}  // namespace
