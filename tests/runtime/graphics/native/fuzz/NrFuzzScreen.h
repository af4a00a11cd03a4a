#pragma once
// What the display-list fuzz targets run on: a 64 x 64 headless screen on Mesa for the
// renderer's GL context, logs silenced, fonts from the fixed mapping only (text never
// reaches fontconfig), and a node owner that keeps nothing.
#include <memory>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/text/FontRegistry.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/OpenGLRenderer.h"
#include "runtime/graphics/webgl/WebGLHost.h"

namespace nrfuzz {

class Owner : public nimbo::NodeOwner {
public:
    void nodeDestroyed(nimbo::DisplayNode*) override {}
};

// A 64 x 64 screen on Mesa for the renderer's GL context.
struct Screen {
    std::shared_ptr<::gl::CAEAGLLayer> layer = ::gl::CAEAGLLayer::create();
    std::unique_ptr<nimbo::GLContextIOS> main;
    Screen() {
        using namespace nimbo;
        Log::setSystemLogSink([](int, std::string_view, std::string_view) {});
        text::FontSetup fonts;
        text::FontSetup::loadFile(NIMBO_SOURCE_DIR "/resources/fonts/FontMapping.json", fonts);
        fonts.useFontconfig = false;
        text::FontRegistry::configureShared(fonts);
        CanvasLayout::reset(nullptr);
        CanvasLayout::setViewSize(64, 64);
        CanvasLayout::setCanvasWidth(64);
        CanvasLayout::setCanvasHeight(64);
        layer->setBounds(64, 64);
        layer->setFrameSink(std::make_shared<::gl::HeadlessFrameSink>());
        main = std::make_unique<GLContextIOS>();
        main->layoutRenderbuffers(layer);
        WebGLHost::setMainContext(main.get());
        NativeRenderer::setRendererFactory([] { return std::make_unique<OpenGLRenderer>(); });
    }
};

}  // namespace nrfuzz
