// The script engine: start-up, script runs and their errors, error reports, the console hook.
#include "ScriptFixture.h"
#include "runtime/core/script/ScriptObject.h"

using namespace nimbo;
using scripttest::ScriptTest;

namespace {

// EngineTest adds nothing to ScriptTest, so each test sets host fields and options first and only
// then calls start(), because start-up is what reads them.
class EngineTest : public ScriptTest {};

TEST_F(EngineTest, StartUpSetsUpNimboNativeAndItsClassesInOrder) {
    host.debug = true;
    host.options["nativeGLBatch"] = "true";
    start();
    EXPECT_EQ(evalString("[typeof nativeRender, nativeRender, nimbo_native.global === this, nimbo_native.nativeConsole,"
                         " nimbo_native.jsengine, nimbo_native.jsinspector, nimbo_native.internal,"
                         " nimbo_native.nativeGLBatch, nimbo_native.mode].join()"),
              "boolean,false,true,true,jsc,false,true,true,0");
    // The first seven own keys of nimbo_native are skipped, and the rest must match this exact
    // order, so adding, removing or reordering an installed class changes this expected string.
    EXPECT_EQ(evalString("Object.keys(nimbo_native).slice(7).join()"),
              "DomParser,Node,Text,HTMLElement,HTMLAnchorElement,HTMLCanvasElement,HTMLVideoElement,"
              "HTMLInputElement,HTMLTextAreaElement,HTMLScriptElement,Image,CanvasRenderingContext2D,TextInput,fs,"
              "WebSocket,NativeAudio,NativeVideo,indexedDB,WebGLObject,WebGLBuffer,WebGLFramebuffer,WebGLProgram,"
              "WebGLRenderbuffer,WebGLShader,WebGLTexture,WebGLExtension,WebGLCompressedTextureETC1,"
              "WebGLCompressedTexturePVRTC,OES_texture_float,OES_standard_derivatives,WebGLUniformLocation,"
              "WebGLActiveInfo,WebGLShaderPrecisionFormat,WebGLRenderingContext,"
              "BatchObject,GLBatch,NrNode,NativeBitmapData,NativeFilter,NativeRenderBuffer");
    // The host's native nimbo_native must be bound to the very JS object the fixture reaches as
    // nimbo_native, not to a copy.
    ASSERT_NE(host.nimboNative(), nullptr);
    EXPECT_EQ(host.nimboNative()->scriptObject(), nimboNative());
}

// With mode 1, DomParser, Node and HTMLElement are left out while Image stays, and the internal
// property is not defined at all.
TEST_F(EngineTest, MiniGameModeHasNoDomClasses) {
    host.mode = 1;
    start();
    EXPECT_EQ(evalString("['DomParser', 'Node', 'HTMLElement', 'Image'].map(function (k) { return k in nimbo_native; })"
                         ".join() + ':' + nimbo_native.mode + ':' + ('internal' in nimbo_native)"),
              "false,false,false,true:1:false");
}

TEST_F(EngineTest, SyntaxErrorIsLoggedWithItsPlace) {
    start();
    eval("var reported = []; nimbo_native.onError = function (e) { reported.push(e.name); };");
    // The missing operand sits on the script's second line, and with a start line of 1 the error's
    // place must read main.js:2.
    engine->runScript("var ok = 1;\nvar a = ;\n", "http://game.test/main.js", 1);
    ASSERT_TRUE(logged("ERROR:load http://game.test/main.js error"));
    // Keeps the last log line with the JS error prefix, in case more than one was written.
    const std::string* error = nullptr;
    for (const std::string& l : logLines)
        if (l.rfind("ERROR:JS Error: ", 0) == 0) error = &l;
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->rfind("ERROR:JS Error: SyntaxError: ", 0), 0u) << *error;
    EXPECT_NE(error->find("\nhttp://game.test/main.js:2:"), std::string::npos) << *error;
    EXPECT_EQ(evalString("reported.join()"), "SyntaxError");
    // Each report line sent for the frame display carries the prefix "2:", the load failure first
    // and then the error's own text.
    ASSERT_EQ(host.fpsLines.size(), 2u);
    EXPECT_EQ(host.fpsLines[0], "2:load http://game.test/main.js error");
    EXPECT_EQ(host.fpsLines[1].rfind("2:SyntaxError: ", 0), 0u);
    ASSERT_EQ(host.jsErrors.size(), 1u);
    // jsErrors holds the report text without its log prefix, so adding the prefix back must give
    // exactly the logged line.
    EXPECT_EQ("ERROR:JS Error: " + host.jsErrors[0], *error);
}

TEST_F(EngineTest, RuntimeErrorCarriesItsStackAndStartLine) {
    start();
    engine->runScript("\n\nfunction boom() { throw new TypeError('bad ' + 1); }\nboom();", "game.js", 10);
    ASSERT_EQ(host.jsErrors.size(), 1u);
    const std::string& text = host.jsErrors[0];
    EXPECT_EQ(text.rfind("TypeError: bad 1\n    at boom (game.js:12:", 0), 0u) << text;
    EXPECT_NE(text.find("    at global code (game.js:13:"), std::string::npos) << text;
}

// Each case throws its value from a new top-level script and compares the text of
// exceptionToString, which ends in a newline every time. In the stack case, "name@place" becomes "
// at name (place)", the empty line is dropped, and a line with no "@" gets "    at " before it.
TEST_F(EngineTest, ExceptionFormatting) {
    start();
    struct Case {
        const char* thrown;
        const char* expected;
    } cases[] = {
        {"'plain text'", "plain text\n"},
        {"42", "42\n"},
        {"({toString: function () { return 'custom'; }})", "custom\n"},
        {"(function () { var e = new Error('m'); e.stack = 'f@a.js:1:2\\n\\nbare line'; return e; })()",
         "Error: m\n    at f (a.js:1:2)\n    at bare line\n"},
        // Values with no text of their own are named, with what their conversion threw.
        {"({toString: function () { throw new Error('no text'); }})",
         "[object Object] (its conversion to text threw Error: no text)\n"},
        {"Object.create(null)", "[object Object] (its conversion to text threw TypeError: No default value)\n"},
        {"[{toString: function () { throw 7; }}]", "[object Array] (its conversion to text threw 7)\n"},
        {"Symbol('x')", "Symbol(x)\n"},
    };
    for (const Case& c : cases) {
        JSValueRef exception = nullptr;
        JSStringRef s = JSStringCreateWithUTF8CString((std::string("throw ") + c.thrown).c_str());
        JSEvaluateScript(ctx, s, nullptr, nullptr, 1, &exception);
        JSStringRelease(s);
        ASSERT_NE(exception, nullptr) << c.thrown;
        EXPECT_EQ(ScriptEngine::exceptionToString(ctx, exception), c.expected) << c.thrown;
    }
    // What a conversion threw is given as text, not formatted again.
    JSValueRef nested = eval("({toString: function () { throw {toString: function () { return 'inner'; }}; }})");
    EXPECT_EQ(ScriptEngine::exceptionToString(ctx, nested), "[object Object] (its conversion to text threw inner)\n");
}

// The onError handler throws on every call. Both errors must still reach it and be recorded, and a
// later evaluate must still return its value.
TEST_F(EngineTest, ErrorsInARowAreEachReported) {
    start();
    eval("var count = 0; nimbo_native.onError = function (e) { count++; throw new Error('in handler'); };");
    engine->evaluate("throw new Error('one')", "a.js");
    engine->evaluate("throw new Error('two')", "b.js");
    EXPECT_EQ(evalString("count"), "2");
    ASSERT_EQ(host.jsErrors.size(), 2u);
    EXPECT_EQ(host.jsErrors[0].rfind("Error: one\n", 0), 0u);
    EXPECT_EQ(host.jsErrors[1].rfind("Error: two\n", 0), 0u);

    // A successful evaluate hands back the JS result unconverted, tagged Raw, so the caller
    // converts it itself.
    NativeValue ok = engine->evaluate("6 * 7", "c.js");
    ASSERT_EQ(ok.tag, NativeValue::Raw);
    EXPECT_EQ(ScriptValue::toNumber(ctx, ok.payload.raw), 42);
}

// console.log() with no arguments writes no line. log and info map to INFO, debug to DEBUG, warn
// to WARNING and error to ERROR, with the arguments joined by single spaces. No JSON entries are
// sent because jsConsole is not set.
TEST_F(EngineTest, ConsoleHookPrintsScriptLines) {
    start();
    eval("console.log(); console.log('a', 1, null); console.debug('d'); console.info('i'); console.warn('w');"
         "console.error('e', {}); console.log(Symbol('s'), Symbol());");
    std::vector<std::string> expected = {"JS:INFO:a 1 null", "JS:DEBUG:d", "JS:INFO:i", "JS:WARNING:w",
                                         "JS:ERROR:e [object Object]", "JS:INFO:Symbol(s) Symbol()"};
    std::vector<std::string> scriptLines;
    for (const std::string& l : logLines)
        if (l.rfind("JS:", 0) == 0) scriptLines.push_back(l);
    EXPECT_EQ(scriptLines, expected);
    EXPECT_TRUE(host.consoleEntries.empty());
}

// noLogcat silences every "JS:" log line, even while console calls still run.
TEST_F(EngineTest, ConsoleWithoutLogcatPrintsNothing) {
    host.options["jsConsole.noLogcat"] = "true";
    start();
    eval("console.log('quiet')");
    EXPECT_FALSE(loggedPrefix("JS:"));
}

// With jsConsole on, each console call becomes a JSON entry whose args come from
// nimbo_native.encodeArgs, here replaced with one that turns each argument into a string.
TEST_F(EngineTest, EnabledConsoleSendsJsonEntries) {
    host.options["jsConsole"] = "true";
    start();
    eval("nimbo_native.encodeArgs = function () { return Array.prototype.map.call(arguments, String); };"
         "console.warn('w', 2);"
         "function failing() { console.error('bad'); } failing();");
    ASSERT_EQ(host.consoleEntries.size(), 2u);
    EXPECT_EQ(host.consoleEntries[0], "{\"type\":\"warn\",\"args\":[\"w\",\"2\"]}");
    // Error entries also carry the script stack, which starts at the calling function.
    EXPECT_EQ(host.consoleEntries[1].rfind("{\"type\":\"error\",\"args\":[\"bad\"],\"stack\":\"    at failing (", 0), 0u)
        << host.consoleEntries[1];

    // An uncaught throw becomes an error entry whose argument is the thrown value behind "Uncaught
    // ".
    engine->evaluate("throw 'oops'", "x.js");
    ASSERT_EQ(host.consoleEntries.size(), 3u);
    EXPECT_EQ(host.consoleEntries[2].rfind("{\"type\":\"error\",\"args\":[\"Uncaught oops\"],\"stack\":", 0), 0u)
        << host.consoleEntries[2];

    // Turning the console off stops new entries and is passed on to the host as a single event.
    engine->enableConsole(false);
    eval("console.log('off')");
    EXPECT_EQ(host.consoleEntries.size(), 3u);
    EXPECT_EQ(host.hostEvents, std::vector<std::string>{"@enableConsole=false"});
}

TEST_F(EngineTest, UncaughtPromiseAndPrintStack) {
    start();
    eval("var calls = 0; nimbo_native.onError = function () { calls++; };");
    // An unhandled rejection is logged with its reason and sent for the frame display, but it
    // neither calls onError nor adds to jsErrors.
    engine->onUncaughtPromise(eval("Promise.reject(1)"), eval("new Error('late')"));
    EXPECT_TRUE(loggedPrefix("ERROR:Uncaught (in promise): Error: late\n"));
    EXPECT_EQ(host.fpsLines, std::vector<std::string>{"2:Uncaught (in promise): Error: late"});
    EXPECT_EQ(evalString("calls"), "0");
    EXPECT_TRUE(host.jsErrors.empty());

    // printStack logs the stack of a new Error at ERROR level.
    engine->printStack();
    EXPECT_TRUE(loggedPrefix("ERROR:JS: PrintStack: Error\n"));
}

TEST_F(EngineTest, NativeCallbacksOfNimboNative) {
    start();
    eval("var got = []; nimbo_native.onTouch = function (type, ids, xs, ys) {"
         "  got.push(type, ids.join('/'), xs.join('/'), ys.join('/')); };"
         "nimbo_native.tickPendingReject = function () { got.push('tick'); };");
    // onTouch passes the touch count together with parallel id and coordinate arrays, and the
    // script receives them as arrays of that length.
    int64_t ids[2] = {7, 8};
    float xs[2] = {1.5f, 2};
    float ys[2] = {3, 4};
    engine->onTouch(1, 2, ids, xs, ys);
    // The calls with false and then true add only one 'tick', so only one of them reaches the
    // script hook.
    engine->tickPendingReject(false);
    engine->tickPendingReject(true);
    EXPECT_EQ(evalString("got.join()"), "1,7/8,1.5/2,3/4,tick");
}

TEST_F(EngineTest, ScriptFilesOfRequire) {
    start();
    host.files["lib/a.js"] = "var fromFile = 'yes';";
    host.files["lib/empty.js"] = "";
    // A missing or empty file is logged and skipped instead of stopping the run, so the later
    // calls still happen.
    engine->runScriptFile("lib/a.js");
    engine->runScriptFile("lib/empty.js");
    engine->runScriptFile("lib/none.js");
    EXPECT_EQ(evalString("fromFile"), "yes");
    EXPECT_TRUE(logged("ERROR:lib/empty.js is empty."));
    EXPECT_TRUE(logged("ERROR:lib/none.js does not exist."));
}

TEST_F(EngineTest, EngineRestartGivesAFreshContext) {
    start();
    eval("var old = 1;");
    // destroy unbinds nimbo_native from its JS object, and init builds a new context with none of
    // the old globals.
    engine->destroy();
    EXPECT_EQ(host.nimboNative()->scriptObject(), nullptr);
    engine->init();
    // The fixture's ctx still names the destroyed context, so it must be read again before any
    // eval.
    ctx = engine->context();
    EXPECT_EQ(evalString("typeof old + ':' + nimbo_native.jsengine"), "undefined:jsc");
    // fromContext must map the new context back to the same engine object.
    EXPECT_EQ(ScriptEngine::fromContext(ctx), engine.get());
}

}  // namespace
