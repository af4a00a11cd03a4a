// The page environment with the native display-list renderer on: the entry points the
// engine library calls and the marks it checks, over the stand-in native object.
#include "tests/runtime/core/webgame/WebGameFixture.h"

namespace webgametest {
namespace {

// Fixture that starts the page environment with its timer natives, then evaluates a setup script
// before the built-in web-game script. The setup therefore decides which renderer entry points
// that script finds.
class RendererGlueTest : public WebGameTest {
protected:
    // Runs the page environment with `setup` evaluated on the stand-ins first.
    void startWith(const std::string& setup) {
        start();
        // The timer natives read their list through currentTimers(), so it is pointed at this
        // fixture before any script can add a timer.
        currentTimers() = &timers;
        defineNative("addTimer", jsAddTimer);
        defineNative("removeTimer", jsRemoveTimer);
        eval(readFile(std::string(NIMBO_WEBGAME_TEST_DIR) + "/StandIn.js"));
        // The setup must run after StandIn.js has defined nimbo_native and before the built-in
        // script inspects it.
        eval(setup);
        ASSERT_TRUE(nimbo::BuiltinScripts::inflate());
        engine->runScript(nimbo::BuiltinScripts::source(nimbo::BuiltinScripts::kWebGameUrl),
                          nimbo::BuiltinScripts::kWebGameUrl, 1);
        // The message after << is only built when the assertion fails, so front() is never read on
        // an empty list.
        ASSERT_TRUE(host.jsErrors.empty()) << host.jsErrors.front();
    }
};

TEST_F(RendererGlueTest, EntryPointsReachTheRendererAndModuleCallbacksRunEachUpdate) {
    // Each stub logs its name and arguments into nr and returns its own name, so the checks see
    // both the passed-through results and the call order.
    startWith("var nr = [];"
              "nimbo_native.nativeRender = true;"
              "['nrInit', 'nrUpdate', 'nrActiveBuffer'].forEach(function (name) {"
              "  nimbo_native[name] = function () { nr.push(name + '(' + Array.prototype.join.call(arguments) + ')'); return name; };"
              "});"
              "nimbo_native.NrNode = function (type) { this.nativeId = 100 + type; };"
              "nimbo_native.NativeRenderBuffer = function () { this.nativeId = 7; };");
    EXPECT_EQ(evalString("[nimbo_native.nrABIVersion, nimbo_native.nrMinNimboVersion, nimbo_native.nrParticleABIVersion].join()"),
              "5,5.2.14,1");
    // The module callback is expected after nrInit and before nrUpdate's own call.
    EXPECT_EQ(evalString("addModuleCallback(function () { nr.push('module'); });"
                         "[initNativeRender(1, 2), updateNativeRender(3), activateBuffer(4)].join() + ' ' + nr.join(' ')"),
              "nrInit,nrUpdate,nrActiveBuffer nrInit(1,2) module nrUpdate(3) nrActiveBuffer(4)");
    // Ids follow from the stubs: the surface gets 7 from NativeRenderBuffer, and NrNode gives 100
    // + type, so type 3 is 103 and the armature with 5 is 105.
    EXPECT_EQ(evalString("var s = new nimbo_native.NativeRenderSurface(20, 10);"
                         "var d = new nimbo_native.NativeDisplayObject(3);"
                         "[s.nativeId, s.width, s.height, d.nativeId, nimbo_native.nrCreateArmatureDisplay(5).nativeId].join()"),
              "7,20,10,103,105");
}

TEST_F(RendererGlueTest, NothingIsInstalledWithoutTheRenderer) {
    // An empty setup leaves nativeRender unset.
    startWith("");
    EXPECT_EQ(evalString("[typeof initNativeRender, typeof nimbo_native.NativeDisplayObject, typeof nimbo_native.nrABIVersion].join()"),
              "undefined,undefined,undefined");
}

}  // namespace
}  // namespace webgametest
