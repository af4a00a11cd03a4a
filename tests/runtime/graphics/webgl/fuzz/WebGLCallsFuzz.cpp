// Fuzzes sequences of WebGL calls on Mesa: the arguments a script could pass (enums, sizes,
// offsets, typed arrays of any kind and length, deleted and foreign objects) reach the
// context's validation and then the real GL, so a check that lets through what the GL would
// read or write past an array shows up under the sanitizers. One on-screen context lives for
// the run with a linked program (attribute 0, a sampler); each input gets fresh objects.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "WebGLFuzzScreen.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"
#include "support/FuzzInput.h"

using namespace nimbo;
using testsupport::FuzzInput;

namespace {

template <class T>
ObjectRef<T> adopt(T* object) {
    return ObjectRef<T>::adopt(object);
}

struct World {
    webglfuzz::Screen screen{"webgl"};
    ObjectRef<WebGLRenderingContext> gl = screen.gl;
    ObjectRef<WebGLProgram> program;

    World() {
        program = adopt(gl->createProgram());
        auto vs = adopt(gl->createShader(GL_VERTEX_SHADER));
        gl->shaderSource(vs.get(), "attribute vec4 a; attribute vec2 b; varying vec2 t;"
                                   "void main() { gl_Position = a; t = b; }");
        gl->compileShader(vs.get());
        auto fs = adopt(gl->createShader(GL_FRAGMENT_SHADER));
        gl->shaderSource(fs.get(), "precision mediump float; uniform sampler2D s; varying vec2 t;"
                                   "void main() { gl_FragColor = texture2D(s, t); }");
        gl->compileShader(fs.get());
        gl->attachShader(program.get(), vs.get());
        gl->attachShader(program.get(), fs.get());
        gl->bindAttribLocation(program.get(), 0, "a");
        gl->bindAttribLocation(program.get(), 1, "b");
        gl->linkProgram(program.get());
    }
};

std::uint32_t target(FuzzInput& in) {
    return in.pick({GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                    GL_FRAMEBUFFER, GL_RENDERBUFFER});
}
std::uint32_t format(FuzzInput& in) {
    return in.pick({GL_RGBA, GL_RGB, GL_ALPHA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, 0x80E1 /* BGRA */, GL_DEPTH_COMPONENT});
}
std::uint32_t type(FuzzInput& in) {
    return in.pick({GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT_5_6_5, GL_UNSIGNED_SHORT_4_4_4_4, GL_UNSIGNED_SHORT_5_5_5_1,
                    GL_FLOAT, GL_UNSIGNED_SHORT, GL_UNSIGNED_INT, 0x8D61 /* HALF_FLOAT_OES */});
}
std::uint8_t arrayKind(FuzzInput& in) {
    return static_cast<std::uint8_t>(in.pick({TypedArrayView::Uint8, TypedArrayView::Uint16, TypedArrayView::Float32,
                                              TypedArrayView::Int8, TypedArrayView::ArrayBuffer}));
}

// The objects of one input; index 0 of each pool is none.
struct Pools {
    std::vector<ObjectRef<WebGLBuffer>> buffers;
    std::vector<ObjectRef<WebGLTexture>> textures;
    std::vector<ObjectRef<WebGLFramebuffer>> framebuffers;
    std::vector<ObjectRef<WebGLRenderbuffer>> renderbuffers;
    std::vector<ObjectRef<WebGLShader>> shaders;
    template <class T>
    static T* choose(FuzzInput& in, std::vector<ObjectRef<T>>& pool) {
        std::size_t k = in.byte() % (pool.size() + 1);
        return k == 0 ? nullptr : pool[k - 1].get();
    }
};

void step(WebGLRenderingContext& gl, World& world, Pools& p, FuzzInput& in) {
    switch (in.byte() % 28) {
        case 0: gl.bindBuffer(target(in), Pools::choose(in, p.buffers)); break;
        case 1: gl.bufferData(target(in), in.range(-4, 256), in.pick({GL_STATIC_DRAW, GL_STREAM_DRAW})); break;
        case 2: {
            std::vector<std::uint8_t> bytes = in.bytes(256);
            gl.bufferData(target(in), WebGLArray{bytes.data(), bytes.size(), arrayKind(in)}, GL_STATIC_DRAW);
            break;
        }
        case 3: {
            std::vector<std::uint8_t> bytes = in.bytes(64);
            gl.bufferSubData(target(in), in.range(-4, 128), WebGLArray{bytes.data(), bytes.size(), arrayKind(in)});
            break;
        }
        case 4:
            gl.vertexAttribPointer(in.range(0, 17), in.range(0, 5),
                                   in.pick({GL_FLOAT, GL_UNSIGNED_BYTE, GL_SHORT, GL_BYTE, GL_INT, GL_FIXED}),
                                   in.flag(), in.range(-1, 260), in.range(-4, 128));
            break;
        case 5:
            if (in.flag()) gl.enableVertexAttribArray(in.range(0, 17));
            else gl.disableVertexAttribArray(in.range(0, 17));
            break;
        case 6: {
            // With no array enabled a count has no buffer to stay within, and a valid draw of
            // two billion points takes minutes on the software GL: counts stay below 2^20.
            GLenum mode = in.range(0, 7);
            GLint first = in.range(-2, 64);
            gl.drawArrays(mode, first, std::min(in.range(-2, 64), 1 << 20));
            break;
        }
        case 7:
            gl.drawElements(in.range(0, 7), in.range(-2, 64),
                            in.pick({GL_UNSIGNED_SHORT, GL_UNSIGNED_BYTE, GL_UNSIGNED_INT}), in.range(-2, 64));
            break;
        case 8: gl.useProgram(in.flag() ? world.program.get() : nullptr); break;
        case 9: {
            std::vector<std::uint8_t> bytes = in.bytes(1024);
            WebGLArray pixels{bytes.data(), bytes.size(), arrayKind(in)};
            std::uint32_t f = format(in);
            gl.texImage2D(target(in), in.range(-1, 3), in.flag() ? f : format(in), in.range(-2, 24), in.range(-2, 24),
                          in.range(-1, 1), f, type(in), in.flag() ? &pixels : nullptr);
            break;
        }
        case 10: {
            std::vector<std::uint8_t> bytes = in.bytes(1024);
            WebGLArray pixels{bytes.data(), bytes.size(), arrayKind(in)};
            gl.texSubImage2D(target(in), in.range(-1, 3), in.range(-2, 8), in.range(-2, 8), in.range(-2, 24),
                             in.range(-2, 24), format(in), type(in), &pixels);
            break;
        }
        case 11: {
            std::vector<std::uint8_t> bytes = in.bytes(2048);
            gl.readPixels(in.range(-4, 20), in.range(-4, 20), in.range(-2, 24), in.range(-2, 24), format(in),
                          type(in), WebGLArray{bytes.data(), bytes.size(), arrayKind(in)});
            break;
        }
        case 12:
            gl.pixelStorei(in.pick({GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT, 0x9240, 0x9241, 0x0CF3}), in.range(0, 9));
            break;
        case 13:
            switch (in.byte() % 5) {
                case 0: gl.deleteBuffer(Pools::choose(in, p.buffers)); break;
                case 1: gl.deleteTexture(Pools::choose(in, p.textures)); break;
                case 2: gl.deleteFramebuffer(Pools::choose(in, p.framebuffers)); break;
                case 3: gl.deleteRenderbuffer(Pools::choose(in, p.renderbuffers)); break;
                default: gl.deleteShader(Pools::choose(in, p.shaders)); break;
            }
            break;
        case 14: {
            NativeValue v = gl.getParameter(in.pick({GL_VIEWPORT, GL_COMPRESSED_TEXTURE_FORMATS, GL_MAX_VIEWPORT_DIMS,
                                                     GL_COLOR_WRITEMASK, 0x8073, GL_IMPLEMENTATION_COLOR_READ_FORMAT}));
            NativeValue::release(v);
            break;
        }
        case 15:
            gl.getProgramParameter(world.program.get(),
                                   in.pick({GL_LINK_STATUS, GL_ACTIVE_ATTRIBUTES, 0x8267 /* work group */, 0x8A36}));
            gl.getShaderParameter(Pools::choose(in, p.shaders), in.pick({GL_COMPILE_STATUS, 0x8B88}));
            break;
        case 16:
            if (WebGLShader* s = gl.createShader(in.pick({GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, 0x91B9}))) {
                p.shaders.push_back(adopt(s));
            }
            break;
        case 17: gl.bindTexture(target(in), Pools::choose(in, p.textures)); break;
        case 18:
            gl.texParameteri(target(in), in.pick({GL_TEXTURE_MIN_FILTER, GL_TEXTURE_WRAP_S, 0x84FE}),
                             static_cast<GLint>(in.pick({GL_LINEAR, GL_NEAREST, GL_REPEAT, GL_CLAMP_TO_EDGE})));
            break;
        case 19: gl.bindFramebuffer(target(in), Pools::choose(in, p.framebuffers)); break;
        case 20:
            gl.framebufferTexture2D(target(in), in.pick({GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, 0x8CE1}),
                                    target(in), Pools::choose(in, p.textures), in.range(-1, 1));
            break;
        case 21:
            gl.bindRenderbuffer(GL_RENDERBUFFER, Pools::choose(in, p.renderbuffers));
            gl.renderbufferStorage(target(in), in.pick({GL_RGBA4, GL_DEPTH_COMPONENT16, 0x84F9, GL_RGBA}),
                                   in.range(-2, 24), in.range(-2, 24));
            gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                       Pools::choose(in, p.renderbuffers));
            break;
        case 22:
            if (in.flag()) {
                gl.copyTexImage2D(target(in), in.range(-1, 2), format(in), in.range(-8, 20), in.range(-8, 20),
                                  in.range(-2, 24), in.range(-2, 24), in.range(-1, 1));
            } else {
                gl.copyTexSubImage2D(target(in), in.range(-1, 2), in.range(-2, 8), in.range(-2, 8), in.range(-8, 20),
                                     in.range(-8, 20), in.range(-2, 24), in.range(-2, 24));
            }
            break;
        case 23: {
            std::vector<std::uint8_t> bytes = in.bytes(256);
            gl.compressedTexImage2D(target(in), in.range(-1, 2), in.pick({0x8D64, 0x8C00, 0x83F0}), in.range(-2, 16),
                                    in.range(-2, 16), in.range(-1, 1),
                                    WebGLArray{bytes.data(), bytes.size(), TypedArrayView::Uint8});
            break;
        }
        case 24:
            switch (in.byte() % 4) {
                case 0: gl.toDataURL(); break;
                case 1:
                    gl.toTempFilePathSync(in.range(-4, 20), in.range(-4, 20), in.range(-2, 24), in.range(-2, 24),
                                          in.range(-2, 24), in.range(-2, 24), in.flag(), in.number());
                    break;
                case 2: gl.copyTexImage2DToCurrentTexture(GL_TEXTURE_2D, 0, GL_RGBA); break;
                default:
                    gl.setCanvasWidth(in.range(-2, 40));
                    gl.setCanvasHeight(in.range(-2, 40));
                    break;
            }
            break;
        case 25: {
            std::vector<float> values(in.byte() % 20);
            for (float& v : values) v = in.number();
            GLint location = in.range(-1, 3);
            switch (in.byte() % 3) {
                case 0: gl.uniform4fv(location, values.data(), static_cast<GLsizei>(values.size())); break;
                case 1: gl.uniformMatrix3fv(location, in.flag(), values.data(), static_cast<GLsizei>(values.size())); break;
                default: gl.vertexAttrib4fv(in.range(0, 17), values.data(), static_cast<GLsizei>(values.size())); break;
            }
            break;
        }
        case 26:
            gl.viewport(in.range(-4, 20), in.range(-4, 20), in.range(-2, 24), in.range(-2, 24));
            gl.clear(in.pick({GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT, 0x400000}));
            break;
        default:
            switch (in.byte() % 4) {
                case 0: p.buffers.push_back(adopt(gl.createBuffer())); break;
                case 1: p.textures.push_back(adopt(gl.createTexture())); break;
                case 2: p.framebuffers.push_back(adopt(gl.createFramebuffer())); break;
                default: p.renderbuffers.push_back(adopt(gl.createRenderbuffer())); break;
            }
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    WebGLRenderingContext& gl = *world->gl;
    Pools pools;
    pools.buffers.push_back(adopt(gl.createBuffer()));
    pools.textures.push_back(adopt(gl.createTexture()));
    FuzzInput in(data, size);
    for (int steps = 0; steps < 64 && !in.done(); ++steps) step(gl, *world, pools, in);
    // The next input starts from the same state: no framebuffer, the program, no arrays.
    gl.bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    gl.useProgram(world->program.get());
    for (GLuint k = 0; k < 16; ++k) gl.disableVertexAttribArray(k);
    gl.pixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    while (gl.getError() != GL_NO_ERROR) {
    }
    return 0;
}
