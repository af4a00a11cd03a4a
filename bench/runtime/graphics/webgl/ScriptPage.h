#pragma once
// A script engine with the graphics classes on a GL table whose functions do nothing, and an
// on-screen GL context for the script's contexts; runs the set-up script at once.
#include <JavaScriptCore/JavaScript.h>

#include <string>

#include "NullGL.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptEngineHost.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/webgl/WebGLHost.h"

namespace benchgl {

class ScriptPage {
public:
    explicit ScriptPage(const char* setUp) : previous_(nimbo::setGLApi(&api())) {
        nimbo::CanvasLayout::reset(nullptr);
        nimbo::WebGLHost::setMainContext(&main_);
        engine_.init();
        run(setUp);
    }
    ~ScriptPage() {
        engine_.destroy();
        nimbo::WebGLHost::setMainContext(nullptr);
        nimbo::setGLApi(previous_);
    }
    void run(const std::string& source) {
        JSStringRef text = JSStringCreateWithUTF8CString(source.c_str());
        JSEvaluateScript(engine_.context(), text, nullptr, nullptr, 1, nullptr);
        JSStringRelease(text);
    }

private:
    static const nimbo::GLApi& api() {
        static const nimbo::GLApi table = benchgl::nullApi();
        return table;
    }
    const nimbo::GLApi* previous_;
    nimbo::GLContextIOS main_;
    nimbo::ScriptEngineHost host_;
    nimbo::ScriptEngine engine_{&host_};
};

}  // namespace benchgl
