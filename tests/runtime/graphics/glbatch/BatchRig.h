#pragma once
// A WebGL context on the on-screen GL context of a fresh recording GL, with a command batch
// that targets it and six created batch objects (ids 1 to 6: buffer, framebuffer, program,
// renderbuffer, vertex shader, texture), plus helpers that write command words.
#include <GLES2/gl2.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/gl/SharedGLContext.h"
#include "runtime/graphics/webgl/GLBatch.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"

namespace glbatchtest {

using Words = std::vector<std::uint32_t>;

inline std::uint32_t F(float f) { return std::bit_cast<std::uint32_t>(f); }

// A string as the script writes it: bytes, a NUL, padding to whole words ((n + 4) >> 2 words).
inline Words S(const std::string& text) {
    Words out((text.size() + 4) >> 2, 0);
    std::memcpy(out.data(), text.data(), text.size());
    return out;
}

inline Words join(std::initializer_list<Words> parts) {
    Words out;
    for (const Words& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The recorded calls with pointer arguments left out and the data behind them shown.
inline std::vector<std::string> shownCalls(const nimbo::RecordingGL& gl) {
    std::vector<std::string> out;
    for (const nimbo::GLCall& call : gl.calls()) {
        nimbo::GLCall c = call;
        c.args.clear();
        for (double a : call.args)
            if (a < 1e12) c.args.push_back(a);
        out.push_back(c.text() + (call.data.empty() ? "" : " " + call.data));
    }
    return out;
}

struct Objects {
    nimbo::WebGLBuffer* buffer = nullptr;
    nimbo::WebGLFramebuffer* framebuffer = nullptr;
    nimbo::WebGLProgram* program = nullptr;
    nimbo::WebGLRenderbuffer* renderbuffer = nullptr;
    nimbo::WebGLShader* shader = nullptr;
    nimbo::WebGLTexture* texture = nullptr;
};

class Rig {
public:
    Rig() {
        nimbo::CanvasLayout::reset(nullptr);
        nimbo::WebGLHost::setRuntimeMode(-1);
        nimbo::WebGLHost::setMainContext(&main);
        context = nimbo::ObjectRef<nimbo::WebGLRenderingContext>::adopt(nimbo::WebGLRenderingContext::create(true));
        batch = nimbo::ObjectRef<nimbo::GLBatch>::adopt(new nimbo::GLBatch());
        targetId = batch->addTarget(context.get());
    }
    ~Rig() {
        direct.clear();
        for (nimbo::BatchObject* o : batchObjects) o->releaseRef();
        context = {};
        batch = {};
        nimbo::WebGLHost::setMainContext(nullptr);
        nimbo::SharedGLContext::resetForTesting();
        nimbo::CanvasLayout::reset(nullptr);
    }

    // Batch objects made as nativeCreateBatchObj makes them.
    void makeBatchObjects(int n) {
        for (int k = 0; k < n; ++k) batchObjects.push_back(new nimbo::BatchObject(batch.get()));
    }
    // Ids 1 to 6 created through the batch, in the order of the direct objects.
    void createThroughBatch() {
        makeBatchObjects(6);
        run({4001, targetId, 90, 1, 91, 2, 92, 3, 93, 4, 94, 5, GL_VERTEX_SHADER, 95, 6});
    }
    Objects createDirect() {
        Objects o;
        direct.push_back(nimbo::ObjectRef<nimbo::WebGLObject>::adopt(o.buffer = context->createBuffer()));
        direct.push_back(nimbo::ObjectRef<nimbo::WebGLObject>::adopt(o.framebuffer = context->createFramebuffer()));
        direct.push_back(nimbo::ObjectRef<nimbo::WebGLObject>::adopt(o.program = context->createProgram()));
        direct.push_back(nimbo::ObjectRef<nimbo::WebGLObject>::adopt(o.renderbuffer = context->createRenderbuffer()));
        direct.push_back(
            nimbo::ObjectRef<nimbo::WebGLObject>::adopt(o.shader = context->createShader(GL_VERTEX_SHADER)));
        direct.push_back(nimbo::ObjectRef<nimbo::WebGLObject>::adopt(o.texture = context->createTexture()));
        return o;
    }

    void run(const Words& words) { batch->flush(words.data(), words.size() * 4, static_cast<std::int64_t>(words.size())); }

    nimbo::RecordingGL gl;
    nimbo::GLContextIOS main;
    nimbo::ObjectRef<nimbo::WebGLRenderingContext> context;
    nimbo::ObjectRef<nimbo::GLBatch> batch;
    std::uint32_t targetId = 0;
    std::vector<nimbo::BatchObject*> batchObjects;
    std::vector<nimbo::ObjectRef<nimbo::WebGLObject>> direct;
};

}  // namespace glbatchtest
