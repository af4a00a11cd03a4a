// The state cache and the GL wrappers, on the recording GL (no context needed).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/gl/RecordingGL.h"

namespace {

using nimbo::GLStateCache;
using nimbo::RecordingGL;
namespace GLCalls = nimbo::GLCalls;

using Texts = std::vector<std::string>;

// A cache made current on the recording GL.
class StateCacheTest : public ::testing::Test {
protected:
    // Each test starts from a new cache made current with false, so the bind itself sends nothing
    // to GL. Recorded calls are then cleared, so a test sees only the calls it makes, and the draw
    // counter restarts at zero.
    void SetUp() override {
        cache_ = std::make_unique<GLStateCache>();
        cache_->initVertexAttribs();
        GLStateCache::bind(cache_.get(), false);
        gl_.clear();
        nimbo::drawCallCount = 0;
    }
    // Binding nullptr leaves no cache current once the test ends, so the next test's bind starts
    // from nothing.
    void TearDown() override { GLStateCache::bind(nullptr, false); }

    // Declared before cache_, so it is destroyed after it: when the cache is torn down, which can
    // release bound textures, the recording GL is still in place.
    RecordingGL gl_;
    std::unique_ptr<GLStateCache> cache_;
};

// A texture object that counts its destruction.
struct CountedTexture : nimbo::ScriptObject {
    // The counter belongs to the test, so the destruction stays visible after the object is gone.
    // The object is made with new and never deleted directly: it goes when its last reference is
    // released.
    explicit CountedTexture(int* destroyed) : destroyed(destroyed) {}
    ~CountedTexture() override { ++*destroyed; }
    int* destroyed;
};

TEST_F(StateCacheTest, NewCacheHoldsGLInitialState) {
    // The limits are set on the recording GL before the cache is built, because the cache reads
    // them from GL. The unit list and the attribute list are sized from these numbers, 8 and 12.
    gl_.setInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 8);
    gl_.setInteger(GL_MAX_VERTEX_ATTRIBS, 12);
    GLStateCache cache;
    cache.initVertexAttribs();
    EXPECT_EQ(cache.maxTextureUnits, 8);
    EXPECT_EQ(cache.textureUnits.size(), 8u);
    EXPECT_EQ(cache.maxVertexAttribs, 12);
    ASSERT_EQ(cache.vertexAttribs.size(), 12u);
    EXPECT_FALSE(cache.vertexAttribs[3].enabled);
    // An attribute that was never set reports four float components.
    EXPECT_EQ(cache.vertexAttribs[3].size, 4);
    EXPECT_EQ(cache.vertexAttribs[3].type, static_cast<GLenum>(GL_FLOAT));

    for (GLenum cap : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE,
                       GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST}) {
        EXPECT_FALSE(cache.isEnabled(cap)) << cap;
    }
    // Dither is the only capability on at start. Every other tracked capability starts off.
    EXPECT_TRUE(cache.isEnabled(GL_DITHER));
    EXPECT_EQ(cache.blendSrcRGB, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(cache.blendSrcAlpha, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(cache.blendDstRGB, static_cast<GLenum>(GL_ZERO));
    EXPECT_EQ(cache.blendDstAlpha, static_cast<GLenum>(GL_ZERO));
    // A width or height of -1 marks the box as unset. restoreAll does not send a box in that
    // state.
    EXPECT_EQ(cache.viewport[2], -1);
    EXPECT_EQ(cache.viewport[3], -1);
    EXPECT_EQ(cache.scissorBox[2], -1);
    EXPECT_EQ(cache.scissorBox[3], -1);
    EXPECT_EQ(cache.stencilFunc[GLStateCache::Back], static_cast<GLenum>(GL_ALWAYS));
    // The stencil value mask starts with all 32 bits set.
    EXPECT_EQ(cache.stencilValueMask[GLStateCache::Front], 0xffffffffu);
    EXPECT_EQ(cache.cullFaceMode, static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(cache.frontFace, static_cast<GLenum>(GL_CCW));
    EXPECT_EQ(cache.unpackAlignment, 4);
}

// Each wrapper calls GL once with its arguments and records what it set.
TEST_F(StateCacheTest, WrappersCallGLAndRecord) {
    // what labels the row in failure output, act makes the wrapper calls, calls lists the GL calls
    // expected in order, and check inspects the cache afterwards.
    struct Row {
        const char* what;
        std::function<void()> act;
        Texts calls;
        std::function<void(const GLStateCache&)> check;
    };
    const Row rows[] = {
        {"blendFunc sets both pairs", [] { GLCalls::glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); },
         {"glBlendFunc(1, 771)"},
         [](const GLStateCache& c) {
             EXPECT_EQ(c.blendSrcRGB, static_cast<GLenum>(GL_ONE));
             EXPECT_EQ(c.blendSrcAlpha, static_cast<GLenum>(GL_ONE));
             EXPECT_EQ(c.blendDstRGB, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
             EXPECT_EQ(c.blendDstAlpha, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
         }},
        {"blendFuncSeparate keeps the four", [] { GLCalls::glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_DST_ALPHA); },
         {"glBlendFuncSeparate(770, 1, 0, 772)"},
         [](const GLStateCache& c) {
             EXPECT_EQ(c.blendSrcRGB, static_cast<GLenum>(GL_SRC_ALPHA));
             EXPECT_EQ(c.blendDstRGB, static_cast<GLenum>(GL_ONE));
             EXPECT_EQ(c.blendSrcAlpha, static_cast<GLenum>(GL_ZERO));
             EXPECT_EQ(c.blendDstAlpha, static_cast<GLenum>(GL_DST_ALPHA));
         }},
        {"deleteBuffers clears only the matching binding",
         [] {
             GLCalls::glBindBuffer(GL_ARRAY_BUFFER, 5);
             GLCalls::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 6);
             // Deleting name 5 clears only the binding that holds 5. Element-array binding 6 stays
             // recorded.
             GLCalls::glDeleteBuffers(5);
         },
         {"glBindBuffer(34962, 5)", "glBindBuffer(34963, 6)", "glDeleteBuffers(1, *)"},
         [](const GLStateCache& c) {
             EXPECT_EQ(c.arrayBuffer, 0u);
             EXPECT_EQ(c.elementArrayBuffer, 6u);
         }},
        {"deleteBuffers of a name bound twice clears both",
         [] {
             GLCalls::glBindBuffer(GL_ARRAY_BUFFER, 7);
             GLCalls::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 7);
             GLCalls::glDeleteBuffers(7);
         },
         {"glBindBuffer(34962, 7)", "glBindBuffer(34963, 7)", "glDeleteBuffers(1, *)"},
         [](const GLStateCache& c) {
             EXPECT_EQ(c.arrayBuffer, 0u);
             EXPECT_EQ(c.elementArrayBuffer, 0u);
         }},
        {"bindBuffer of another target records nothing", [] { GLCalls::glBindBuffer(0x8F36, 9); },
         {"glBindBuffer(36662, 9)"},
         [](const GLStateCache& c) {
             // For a target that is neither the array nor the element-array buffer, the call still
             // reaches GL. Neither recorded buffer binding changes.
             EXPECT_EQ(c.arrayBuffer, 0u);
             EXPECT_EQ(c.elementArrayBuffer, 0u);
         }},
        {"enable of a non-capability records nothing", [] { GLCalls::glEnable(GL_TEXTURE_2D); },
         {"glEnable(3553)"},
         [](const GLStateCache& c) {
             // GL_TEXTURE_2D is not among the tracked capabilities, so the capability flags keep
             // their start values: only Dither is true.
             for (int i = 0; i < GLStateCache::CapabilityCount; ++i) {
                 EXPECT_EQ(c.capabilities[i], i == GLStateCache::Dither) << i;
             }
         }},
        {"enable and disable capabilities",
         [] {
             GLCalls::glEnable(GL_STENCIL_TEST);
             GLCalls::glDisable(GL_DITHER);
         },
         {"glEnable(2960)", "glDisable(3024)"},
         [](const GLStateCache& c) {
             EXPECT_TRUE(c.isEnabled(GL_STENCIL_TEST));
             EXPECT_FALSE(c.isEnabled(GL_DITHER));
         }},
        {"activeTexture as an index", [] { GLCalls::glActiveTexture(GL_TEXTURE3); }, {"glActiveTexture(33987)"},
         [](const GLStateCache& c) { EXPECT_EQ(c.activeTexture, 3); }},
        {"bindTexture target and name", [] { GLCalls::glBindTexture(GL_TEXTURE_CUBE_MAP, 4); },
         {"glBindTexture(34067, 4)"},
         [](const GLStateCache& c) {
             EXPECT_EQ(c.textureTarget, static_cast<GLenum>(GL_TEXTURE_CUBE_MAP));
             EXPECT_EQ(c.texture, 4u);
         }},
        {"framebuffer whatever the target", [] { GLCalls::glBindFramebuffer(0x8CA9, 3); },
         {"glBindFramebuffer(36009, 3)"}, [](const GLStateCache& c) { EXPECT_EQ(c.framebuffer, 3u); }},
        {"stencilFunc sets both faces", [] { GLCalls::glStencilFunc(GL_EQUAL, 2, 0xf0); },
         {"glStencilFunc(514, 2, 240)"},
         [](const GLStateCache& c) {
             // The non-separate stencil function writes the same function, reference and mask into
             // both the front and the back slot.
             for (int f : {GLStateCache::Front, GLStateCache::Back}) {
                 EXPECT_EQ(c.stencilFunc[f], static_cast<GLenum>(GL_EQUAL));
                 EXPECT_EQ(c.stencilRef[f], 2);
                 EXPECT_EQ(c.stencilValueMask[f], 0xf0u);
             }
         }},
        {"stencil masks and operations by face",
         [] {
             GLCalls::glStencilMaskSeparate(GL_BACK, 0x0f);
             GLCalls::glStencilOpSeparate(GL_FRONT, GL_ZERO, GL_INCR, GL_REPLACE);
             // GL_ZERO names no face. The call still goes to GL, but no face is updated, so the
             // back fail operation keeps its start value, GL_KEEP.
             GLCalls::glStencilOpSeparate(GL_ZERO, GL_INVERT, GL_INVERT, GL_INVERT);
         },
         {"glStencilMaskSeparate(1029, 15)", "glStencilOpSeparate(1028, 0, 7682, 7681)",
          "glStencilOpSeparate(0, 5386, 5386, 5386)"},
         [](const GLStateCache& c) {
             // The mask call named only the back face, so the front write mask keeps all 32 bits.
             EXPECT_EQ(c.stencilWriteMask[GLStateCache::Front], 0xffffffffu);
             EXPECT_EQ(c.stencilWriteMask[GLStateCache::Back], 0x0fu);
             EXPECT_EQ(c.stencilFail[GLStateCache::Front], static_cast<GLenum>(GL_ZERO));
             EXPECT_EQ(c.stencilDepthFail[GLStateCache::Front], static_cast<GLenum>(GL_INCR));
             EXPECT_EQ(c.stencilPass[GLStateCache::Front], static_cast<GLenum>(GL_REPLACE));
             EXPECT_EQ(c.stencilFail[GLStateCache::Back], static_cast<GLenum>(GL_KEEP));
         }},
        {"viewport, scissor, clear colour, colour mask, faces",
         [] {
             GLCalls::glViewport(1, 2, 30, 40);
             GLCalls::glScissor(5, 6, 7, 8);
             GLCalls::glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
             GLCalls::glColorMask(1, 0, 1, 0);
             GLCalls::glCullFace(GL_FRONT);
             GLCalls::glFrontFace(GL_CW);
         },
         {"glViewport(1, 2, 30, 40)", "glScissor(5, 6, 7, 8)", "glClearColor(0.25, 0.5, 0.75, 1)",
          "glColorMask(1, 0, 1, 0)", "glCullFace(1028)", "glFrontFace(2304)"},
         [](const GLStateCache& c) {
             EXPECT_EQ(c.viewport[3], 40);
             EXPECT_EQ(c.scissorBox[0], 5);
             EXPECT_EQ(c.clearColor[2], 0.75f);
             EXPECT_FALSE(c.colorMask[1]);
             EXPECT_TRUE(c.colorMask[2]);
             EXPECT_EQ(c.cullFaceMode, static_cast<GLenum>(GL_FRONT));
             EXPECT_EQ(c.frontFace, static_cast<GLenum>(GL_CW));
         }},
        {"vertex attributes",
         [] {
             GLCalls::glEnableVertexAttribArray(2);
             // The pointer argument is an offset. It is recorded as the integer 8, and the
             // normalized flag 1 is recorded as true.
             GLCalls::glVertexAttribPointer(2, 2, GL_UNSIGNED_BYTE, 1, 16, reinterpret_cast<const void*>(8));
             GLCalls::glEnableVertexAttribArray(3);
             GLCalls::glDisableVertexAttribArray(3);
         },
         {"glEnableVertexAttribArray(2)", "glVertexAttribPointer(2, 2, 5121, 1, 16, 8)",
          "glEnableVertexAttribArray(3)", "glDisableVertexAttribArray(3)"},
         [](const GLStateCache& c) {
             const nimbo::VertexAttribRecord& a = c.vertexAttribs[2];
             EXPECT_TRUE(a.enabled);
             EXPECT_EQ(a.size, 2);
             EXPECT_EQ(a.type, static_cast<GLenum>(GL_UNSIGNED_BYTE));
             EXPECT_TRUE(a.normalized);
             EXPECT_EQ(a.stride, 16);
             EXPECT_EQ(a.pointer, 8u);
             EXPECT_FALSE(c.vertexAttribs[3].enabled);
         }},
        {"pixelStorei goes to GL but is not recorded", [] { GLCalls::glPixelStorei(GL_UNPACK_ALIGNMENT, 1); },
         {"glPixelStorei(3317, 1)"}, [](const GLStateCache& c) { EXPECT_EQ(c.unpackAlignment, 4); }},
        {"deleteTextures leaves the binding",
         [] {
             GLCalls::glBindTexture(GL_TEXTURE_2D, 8);
             // Deleting a texture does not clear the recorded 2D binding, unlike deleting a
             // buffer.
             GLCalls::glDeleteTextures(8);
         },
         {"glBindTexture(3553, 8)", "glDeleteTextures(1, *)"}, [](const GLStateCache& c) { EXPECT_EQ(c.texture, 8u); }},
        {"readPixels into nothing is not sent", [] { GLCalls::glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, nullptr); },
         {}, [](const GLStateCache&) {}},
    };
    // Every row gets a new bound cache and a cleared call list, so no row inherits bindings or
    // capabilities from the rows before it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        cache_ = std::make_unique<GLStateCache>();
        cache_->initVertexAttribs();
        GLStateCache::bind(cache_.get(), false);
        gl_.clear();
        row.act();
        Texts calls = gl_.texts();
        // Pointer arguments (name arrays) differ from run to run.
        for (std::size_t i = 0; i < calls.size() && i < row.calls.size(); ++i) {
            // When an expected text contains '*', everything after the last ", " in the recorded
            // text is replaced. For example, a recorded glDeleteBuffers(1, <address>) becomes
            // glDeleteBuffers(1, *). Only the first min(calls, expected) texts are rewritten, so
            // an extra or missing call still fails the comparison.
            if (row.calls[i].find('*') != std::string::npos) calls[i] = calls[i].substr(0, calls[i].rfind(", ")) + ", *)";
        }
        EXPECT_EQ(calls, row.calls);
        row.check(*cache_);
    }
}

// Both draw wrappers add one to drawCallCount. Names come back one per call and are counted per
// kind: buffers give 1 then 2, and the first texture is again 1.
TEST_F(StateCacheTest, DrawsCountAndGenFunctionsGiveOneName) {
    GLCalls::glDrawArrays(GL_TRIANGLES, 0, 3);
    GLCalls::glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    EXPECT_EQ(nimbo::drawCallCount, 2);
    EXPECT_EQ(GLCalls::glGenBuffers(), 1u);
    EXPECT_EQ(GLCalls::glGenBuffers(), 2u);
    EXPECT_EQ(GLCalls::glGenTextures(), 1u);
    EXPECT_EQ(gl_.count("glGenBuffers"), 2);
}

// Two caches differing in a few items: restoreAll sends the bindings, the program and the
// boxes always, everything else only where it differs.
TEST_F(StateCacheTest, RestoreAllSendsOnlyDifferingState) {
    // Both caches start from the same initial state. Each field set on next below is one
    // difference, so each conditional call in the expected list traces back to one of these
    // assignments.
    GLStateCache previous;
    previous.initVertexAttribs();
    GLStateCache next;
    next.initVertexAttribs();
    next.activeTexture = 2;
    next.arrayBuffer = 11;
    next.framebuffer = 4;
    next.textureTarget = GL_TEXTURE_2D;
    next.texture = 9;
    next.program = 3;
    next.capabilities[GLStateCache::Blend] = true;
    next.capabilities[GLStateCache::Dither] = false;
    next.blendDstAlpha = GL_ONE;
    next.stencilRef[GLStateCache::Back] = 1;
    next.stencilWriteMask[GLStateCache::Front] = 0x3;
    next.stencilPass[GLStateCache::Back] = GL_INCR;
    next.clearColor[3] = 1.0f;
    next.viewport[2] = 100;
    next.viewport[3] = 50;  // the scissor box stays unset (-1): not sent
    next.unpackAlignment = 1;
    next.vertexAttribs[1].enabled = true;
    next.vertexAttribs[1].size = 2;
    next.vertexAttribs[1].stride = 16;
    next.vertexAttribs[1].pointer = 8;
    gl_.clear();
    // The first argument is the state to restore and the second is the state GL is assumed to
    // hold. Where something differs, the whole group is sent. One changed dstAlpha re-sends all
    // four blend factors as (1, 0, 1, 1). Only the back face is sent for its reference and
    // operation. All four clear components are sent. Active unit 2 is sent as GL_TEXTURE0 + 2,
    // which is 33986. The attribute pointer keeps the default float type, 5126.
    GLStateCache::restoreAll(next, previous);
    EXPECT_EQ(gl_.texts(), (Texts{
                               "glActiveTexture(33986)",
                               "glBindBuffer(34962, 11)",
                               "glBindBuffer(34963, 0)",
                               "glBindFramebuffer(36160, 4)",
                               "glBindRenderbuffer(36161, 0)",
                               "glBindTexture(3553, 9)",
                               "glUseProgram(3)",
                               "glEnable(3042)",
                               "glDisable(3024)",
                               "glBlendFuncSeparate(1, 0, 1, 1)",
                               "glStencilFuncSeparate(1029, 519, 1, 4294967295)",
                               "glStencilMaskSeparate(1028, 3)",
                               "glStencilOpSeparate(1029, 7680, 7680, 7682)",
                               "glClearColor(0, 0, 0, 1)",
                               "glViewport(0, 0, 100, 50)",
                               "glPixelStorei(3317, 1)",
                               "glEnableVertexAttribArray(1)",
                               "glVertexAttribPointer(1, 2, 5126, 0, 16, 8)",
                           }));

    // Equal caches: only the unconditional bindings and program.
    gl_.clear();
    // Equal caches still produce five calls: both buffer bindings, the framebuffer, the
    // renderbuffer and the program. The active unit, texture, boxes and capabilities are skipped
    // when equal.
    GLStateCache::restoreAll(previous, previous);
    EXPECT_EQ(gl_.names(), (Texts{"glBindBuffer", "glBindBuffer", "glBindFramebuffer", "glBindRenderbuffer",
                                  "glUseProgram"}));
}

TEST_F(StateCacheTest, BindSwitchesCurrentAndAppliesOnRequest) {
    GLStateCache other;
    other.program = 5;
    gl_.clear();
    // Binding the cache that is already current returns without any GL call, even with apply set
    // to true.
    GLStateCache::bind(cache_.get(), true);  // already current: nothing
    EXPECT_TRUE(gl_.calls().empty());
    // With apply false, only the current pointer moves. GL keeps whatever state it had.
    GLStateCache::bind(&other, false);
    EXPECT_EQ(GLStateCache::current, &other);
    EXPECT_TRUE(gl_.calls().empty());
    GLStateCache::bind(cache_.get(), true);
    EXPECT_EQ(GLStateCache::current, cache_.get());
    EXPECT_EQ(gl_.count("glUseProgram"), 1);
    // The program sent is cache_'s (0), not other's (5). Applying on the switch sends the new
    // cache's state.
    EXPECT_EQ(gl_.last("glUseProgram")->arg(0), 0);
}

// A texture bound on a unit is kept alive by the unit until it is released there.
TEST_F(StateCacheTest, TextureUnitsHoldReferences) {
    int destroyed = 0;
    auto* a = new CountedTexture(&destroyed);
    auto* b = new CountedTexture(&destroyed);

    GLCalls::glBindTexture(GL_TEXTURE_2D, 1);
    GLStateCache::setTextureBinding(a);
    // The object starts with one reference, held by the test. The 2D slot of unit 0 adds a second.
    EXPECT_EQ(a->refCount(), 2);
    EXPECT_EQ(cache_->boundTexture(0, GL_TEXTURE_2D), a);

    // Another target of the same unit, and a target the units do not keep.
    GLCalls::glBindTexture(GL_TEXTURE_CUBE_MAP, 2);
    GLStateCache::setTextureBinding(b);
    // A renderbuffer target has no slot on a texture unit, so this binding adds no reference. b
    // stays at 2, from the cube-map slot alone.
    GLCalls::glBindTexture(GL_RENDERBUFFER, 2);
    GLStateCache::setTextureBinding(b);
    EXPECT_EQ(b->refCount(), 2);
    EXPECT_EQ(cache_->boundTexture(0, GL_TEXTURE_2D), a);

    // Rebinding the 2D slot to b drops a's reference.
    GLCalls::glBindTexture(GL_TEXTURE_2D, 2);
    // The 2D slot of unit 0 now holds b, so the slot's reference moves from a to b: a goes from 2
    // to 1 and b goes from 2 to 3.
    GLStateCache::setTextureBinding(b);
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(b->refCount(), 3);

    // Releasing b empties every slot that holds it, here both 2D and cube map on unit 0. b drops
    // from 3 to the test's single reference.
    GLStateCache::releaseTexture(b);
    EXPECT_EQ(b->refCount(), 1);
    EXPECT_EQ(cache_->boundTexture(0, GL_TEXTURE_CUBE_MAP), nullptr);
    b->releaseRef();
    EXPECT_EQ(destroyed, 1);

    // A texture still bound when the cache goes is released with it.
    GLCalls::glActiveTexture(GL_TEXTURE1);
    GLCalls::glBindTexture(GL_TEXTURE_2D, 1);
    GLStateCache::setTextureBinding(a);
    // Unit 1 now holds the only reference to a, so dropping the test's reference does not destroy
    // it.
    a->releaseRef();
    EXPECT_EQ(destroyed, 1);
    // Destroying the cache releases unit 1's reference, so a is destroyed. Because that cache was
    // current, current becomes null.
    cache_.reset();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(GLStateCache::current, nullptr);
}

TEST_F(StateCacheTest, QueryHelpers) {
    nimbo::GLActiveInfo info;
    // With program 0 the helper returns false before any GL call, so no call is recorded.
    EXPECT_FALSE(nimbo::getActiveAttribInfo(0, 0, info));
    EXPECT_TRUE(gl_.calls().empty());

    // No active uniforms: the maximum name length is 0.
    EXPECT_FALSE(nimbo::getActiveUniformInfo(3, 0, info));

    // A reported log length of 0 gives an empty string without reading any log.
    gl_.setInteger(GL_INFO_LOG_LENGTH, 0);
    EXPECT_EQ(nimbo::getShaderInfoLog(1), "");
    gl_.setInteger(GL_INFO_LOG_LENGTH, 12);
    gl_.setInfoLog("0:1: bad token");
    // The reported length of 12 counts the terminating byte, so 11 characters come back and the
    // text is cut short.
    EXPECT_EQ(nimbo::getShaderInfoLog(1), "0:1: bad to");  // cut to the length GL gives
}

}  // namespace
