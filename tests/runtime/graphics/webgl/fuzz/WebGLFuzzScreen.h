#pragma once
// The on-screen WebGL context the WebGL fuzz targets run on: a kSide x kSide headless
// screen on Mesa, logs silenced, the file system in a folder of the process's own.
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"

namespace webglfuzz {

struct Screen {
    static constexpr int kSide = 16;
    std::shared_ptr<::gl::CAEAGLLayer> layer = ::gl::CAEAGLLayer::create();
    std::unique_ptr<nimbo::GLContextIOS> main;
    nimbo::ObjectRef<nimbo::WebGLRenderingContext> gl;

    explicit Screen(const char* name) {
        using namespace nimbo;
        Log::setSystemLogSink([](int, std::string_view, std::string_view) {});
        std::string work = std::string("/tmp/nimbo-fuzz-") + name + "-" + std::to_string(::getpid()) + "/";
        FileUtils::shared().setWorkDirectory(work);
        FileSystem::initRoots(true);
        CanvasLayout::reset(nullptr);
        CanvasLayout::setViewSize(kSide, kSide);
        CanvasLayout::setCanvasWidth(kSide);
        CanvasLayout::setCanvasHeight(kSide);
        layer->setBounds(kSide, kSide);
        layer->setFrameSink(std::make_shared<::gl::HeadlessFrameSink>());
        main = std::make_unique<GLContextIOS>();
        main->layoutRenderbuffers(layer);
        WebGLHost::setMainContext(main.get());
        gl = ObjectRef<WebGLRenderingContext>::adopt(WebGLRenderingContext::create(true));
    }
};

}  // namespace webglfuzz
