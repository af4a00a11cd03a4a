// Fuzzes the command batch executor (what nativeFlushCmd runs) on a recording GL. One WebGL
// context (target 1) and one off-screen canvas (target 2) live for the whole run; every
// input gets a fresh batch with eight batch objects, so inputs do not depend on each other.
// Fonts come from the fixed mapping only, so that text commands never reach fontconfig.
//
// Byte 0 of the input chooses the framing: bit 0 prepends a select of target 1 or 2 (bit 1),
// bit 2 passes a word count one beyond the buffer; the rest is the buffer, cut to whole
// words unless bit 3 keeps its ragged end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/text/FontRegistry.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/webgl/GLBatch.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"

using namespace nimbo;

namespace {

struct World {
    RecordingGL gl;
    GLContextIOS main;
    ObjectRef<WebGLRenderingContext> webgl;
    ObjectRef<CanvasRenderingContext2D> canvas;
    World() {
        Log::setSystemLogSink([](int, std::string_view, std::string_view) {});
        text::FontSetup fonts;
        text::FontSetup::loadFile(NIMBO_SOURCE_DIR "/resources/fonts/FontMapping.json", fonts);
        fonts.useFontconfig = false;
        text::FontRegistry::configureShared(fonts);
        WebGLHost::setMainContext(&main);
        webgl = ObjectRef<WebGLRenderingContext>::adopt(WebGLRenderingContext::create(true));
        canvas = ObjectRef<CanvasRenderingContext2D>::adopt(CanvasRenderingContext2D::create(false));
        gl.setPaused(true);  // answers go on, nothing is kept
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;

    auto batch = ObjectRef<GLBatch>::adopt(new GLBatch());
    batch->addTarget(world->webgl.get());
    batch->addTarget(world->canvas.get());
    std::vector<BatchObject*> objects;
    for (int k = 0; k < 8; ++k) objects.push_back(new BatchObject(batch.get()));

    std::vector<std::uint32_t> prefix;
    if (mode & 1) prefix = {glbatch::kSelectTarget, (mode & 2) ? 2u : 1u};
    // An exact-size heap copy, so that a read past the buffer is caught.
    const std::size_t body = (mode & 8) ? size : size / 4 * 4;
    const std::size_t bytes = prefix.size() * 4 + body;
    std::vector<std::uint8_t> buffer(bytes);
    if (!prefix.empty()) std::memcpy(buffer.data(), prefix.data(), prefix.size() * 4);
    if (body) std::memcpy(buffer.data() + prefix.size() * 4, data, body);
    std::int64_t count = static_cast<std::int64_t>(bytes / 4) + ((mode & 4) ? 1 : 0);
    batch->flush(bytes ? buffer.data() : nullptr, bytes, count);

    for (BatchObject* o : objects) o->releaseRef();
    // The targets go with their contexts' next target; drop them now.
    world->webgl->dropBatchTargets();
    world->canvas->dropBatchTargets();
    return 0;
}
