// The executor against a recording GL: every WebGL and control command gives the GL calls
// of the direct context operation with the same arguments and consumes exactly its words;
// the batch-object rules, the error paths and the bounds checks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BatchRig.h"
#include "support/LogCapture.h"

namespace {

using glbatchtest::F;
using glbatchtest::join;
using glbatchtest::Objects;
using glbatchtest::Rig;
using glbatchtest::S;
using glbatchtest::Words;
using Ctx = nimbo::WebGLRenderingContextBase;

// A command after every row: when the row's words were miscounted it is read wrongly.
constexpr std::uint32_t kSentinel[] = {12, 0x4000};

// Builds a fresh rig and makes the six objects directly through the context. It clears the
// recording so their creation calls drop out, runs the row's call, then clears with the sentinel's
// mask so that both sides end in the same glClear. The recorded calls come back with every
// argument of 1e12 or more dropped.
std::vector<std::string> directCalls(const std::function<void(Ctx&, const Objects&)>& call) {
    Rig rig;
    Objects objects = rig.createDirect();
    rig.gl.clear();
    call(*rig.context, objects);
    rig.context->clear(kSentinel[1]);
    return glbatchtest::shownCalls(rig.gl);
}

// The six ids are created through the batch in the same order as the direct objects, so both sides
// get the same GL names. That buffer's select (4001) leaves the target current, which is why the
// row's words can run here without one. The sentinel clear is appended after the row.
std::vector<std::string> batchCalls(const Words& command) {
    Rig rig;
    rig.createThroughBatch();
    rig.gl.clear();
    Words words = command;
    words.insert(words.end(), std::begin(kSentinel), std::end(kSentinel));
    rig.run(words);
    return glbatchtest::shownCalls(rig.gl);
}

// Each row pairs a command's words with the direct context call it must equal. The ids are buffer
// 1, framebuffer 2, program 3, renderbuffer 4, shader 5 and texture 6, so {2, 3, 5} is
// attachShader(program, shader).
TEST(GLBatchCommands, EveryWebGLCommandRunsTheDirectOperation) {
    struct Row {
        Words words;
        std::function<void(Ctx&, const Objects&)> direct;
    };
    // The fv rows pass m with a count of n, so the direct side reads m's first n floats; these
    // match the row's words F(1) to F(n).
    const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const int iv[4] = {-1, 2, -3, 4};
    const Row rows[] = {
        {{1, GL_TEXTURE3}, [](Ctx& g, const Objects&) { g.activeTexture(GL_TEXTURE3); }},
        {{2, 3, 5}, [](Ctx& g, const Objects& o) { g.attachShader(o.program, o.shader); }},
        {{3, GL_ARRAY_BUFFER, 1}, [](Ctx& g, const Objects& o) { g.bindBuffer(GL_ARRAY_BUFFER, o.buffer); }},
        {{3, GL_ARRAY_BUFFER, 0}, [](Ctx& g, const Objects&) { g.bindBuffer(GL_ARRAY_BUFFER, nullptr); }},
        {{4, GL_FRAMEBUFFER, 2}, [](Ctx& g, const Objects& o) { g.bindFramebuffer(GL_FRAMEBUFFER, o.framebuffer); }},
        {{5, GL_RENDERBUFFER, 4},
         [](Ctx& g, const Objects& o) { g.bindRenderbuffer(GL_RENDERBUFFER, o.renderbuffer); }},
        {{6, GL_TEXTURE_2D, 6}, [](Ctx& g, const Objects& o) { g.bindTexture(GL_TEXTURE_2D, o.texture); }},
        {{6, GL_TEXTURE_2D, 0}, [](Ctx& g, const Objects&) { g.bindTexture(GL_TEXTURE_2D, nullptr); }},
        {{7, F(0.25f), F(0.5f), F(0.75f), F(1)}, [](Ctx& g, const Objects&) { g.blendColor(0.25f, 0.5f, 0.75f, 1); }},
        {{8, GL_FUNC_SUBTRACT}, [](Ctx& g, const Objects&) { g.blendEquation(GL_FUNC_SUBTRACT); }},
        {{9, GL_FUNC_ADD, GL_FUNC_SUBTRACT},
         [](Ctx& g, const Objects&) { g.blendEquationSeparate(GL_FUNC_ADD, GL_FUNC_SUBTRACT); }},
        {{10, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
         [](Ctx& g, const Objects&) { g.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }},
        {{11, GL_ONE, GL_ZERO, GL_SRC_ALPHA, GL_DST_ALPHA},
         [](Ctx& g, const Objects&) { g.blendFuncSeparate(GL_ONE, GL_ZERO, GL_SRC_ALPHA, GL_DST_ALPHA); }},
        {{12, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT},
         [](Ctx& g, const Objects&) { g.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }},
        {{13, F(0.1f), F(0.2f), F(0.3f), F(0.4f)},
         [](Ctx& g, const Objects&) { g.clearColor(0.1f, 0.2f, 0.3f, 0.4f); }},
        {{14, F(0.5f)}, [](Ctx& g, const Objects&) { g.clearDepth(0.5f); }},
        {{15, 0xffffffffu}, [](Ctx& g, const Objects&) { g.clearStencil(-1); }},
        // Each colorMask word is true when it is not 0, even beyond its low byte.
        {{16, 0, 0x100, 1, 0}, [](Ctx& g, const Objects&) { g.colorMask(false, true, true, false); }},
        {{17, 5}, [](Ctx& g, const Objects& o) { g.compileShader(o.shader); }},
        {{18, GL_TEXTURE_2D, 1, GL_RGBA, 2, 3, 4, 5, 0},
         [](Ctx& g, const Objects&) { g.copyTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA, 2, 3, 4, 5, 0); }},
        {{19, GL_TEXTURE_2D, 0, 1, 2, 3, 4, 5, 6},
         [](Ctx& g, const Objects&) { g.copyTexSubImage2D(GL_TEXTURE_2D, 0, 1, 2, 3, 4, 5, 6); }},
        {{20, GL_FRONT}, [](Ctx& g, const Objects&) { g.cullFace(GL_FRONT); }},
        {{21, 1}, [](Ctx& g, const Objects& o) { g.deleteBuffer(o.buffer); }},
        {{22, 2}, [](Ctx& g, const Objects& o) { g.deleteFramebuffer(o.framebuffer); }},
        {{23, 3}, [](Ctx& g, const Objects& o) { g.deleteProgram(o.program); }},
        {{24, 4}, [](Ctx& g, const Objects& o) { g.deleteRenderbuffer(o.renderbuffer); }},
        {{25, 5}, [](Ctx& g, const Objects& o) { g.deleteShader(o.shader); }},
        {{26, 6}, [](Ctx& g, const Objects& o) { g.deleteTexture(o.texture); }},
        // Another type deletes nothing.
        {{26, 1}, [](Ctx& g, const Objects&) { g.deleteTexture(nullptr); }},
        {{27, GL_LEQUAL}, [](Ctx& g, const Objects&) { g.depthFunc(GL_LEQUAL); }},
        // depthMask reads the low byte only.
        {{28, 0x100}, [](Ctx& g, const Objects&) { g.depthMask(false); }},
        {{28, 0x101}, [](Ctx& g, const Objects&) { g.depthMask(true); }},
        {{29, F(0.25f), F(0.75f)}, [](Ctx& g, const Objects&) { g.depthRange(0.25f, 0.75f); }},
        {{2, 3, 5, 30, 3, 5},
         [](Ctx& g, const Objects& o) {
             // The batch row holds two commands, attach then detach, so the direct side makes both
             // calls in that order.
             g.attachShader(o.program, o.shader);
             g.detachShader(o.program, o.shader);
         }},
        {{31, GL_BLEND}, [](Ctx& g, const Objects&) { g.disable(GL_BLEND); }},
        {{32, 3}, [](Ctx& g, const Objects&) { g.disableVertexAttribArray(3); }},
        {{33, GL_TRIANGLES, 6, 9}, [](Ctx& g, const Objects&) { g.drawArrays(GL_TRIANGLES, 6, 9); }},
        {{34, GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 12},
         [](Ctx& g, const Objects&) { g.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 12); }},
        {{35, GL_BLEND}, [](Ctx& g, const Objects&) { g.enable(GL_BLEND); }},
        {{36, 2}, [](Ctx& g, const Objects&) { g.enableVertexAttribArray(2); }},
        {{39, GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 4},
         [](Ctx& g, const Objects& o) {
             g.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, o.renderbuffer);
         }},
        {{40, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 6, 0},
         [](Ctx& g, const Objects& o) {
             // The trailing 0 of the batch row is the mipmap level, the last argument here.
             g.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, o.texture, 0);
         }},
        {{41, GL_CW}, [](Ctx& g, const Objects&) { g.frontFace(GL_CW); }},
        {{42, GL_TEXTURE_2D}, [](Ctx& g, const Objects&) { g.generateMipmap(GL_TEXTURE_2D); }},
        // hint applies nothing.
        {{43, GL_GENERATE_MIPMAP_HINT, GL_NICEST}, [](Ctx&, const Objects&) {}},
        {{44, F(2.5f)}, [](Ctx& g, const Objects&) { g.lineWidth(2.5f); }},
        {{45, 3}, [](Ctx& g, const Objects& o) { g.linkProgram(o.program); }},
        {{46, GL_UNPACK_ALIGNMENT, 1}, [](Ctx& g, const Objects&) { g.pixelStorei(GL_UNPACK_ALIGNMENT, 1); }},
        {{47, F(1.5f), F(-2)}, [](Ctx& g, const Objects&) { g.polygonOffset(1.5f, -2); }},
        {{48, GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 4},
         [](Ctx& g, const Objects&) { g.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 4); }},
        {{49, F(0.5f), 0x100}, [](Ctx& g, const Objects&) { g.sampleCoverage(0.5f, false); }},
        {{50, 1, 2, 3, 4}, [](Ctx& g, const Objects&) { g.scissor(1, 2, 3, 4); }},
        {{51, GL_EQUAL, 0xffffffffu, 0xff}, [](Ctx& g, const Objects&) { g.stencilFunc(GL_EQUAL, -1, 0xff); }},
        {{52, GL_FRONT, GL_EQUAL, 1, 0xff},
         [](Ctx& g, const Objects&) { g.stencilFuncSeparate(GL_FRONT, GL_EQUAL, 1, 0xff); }},
        {{53, 0xf0}, [](Ctx& g, const Objects&) { g.stencilMask(0xf0); }},
        {{54, GL_BACK, 0x0f}, [](Ctx& g, const Objects&) { g.stencilMaskSeparate(GL_BACK, 0x0f); }},
        {{55, GL_KEEP, GL_INCR, GL_DECR}, [](Ctx& g, const Objects&) { g.stencilOp(GL_KEEP, GL_INCR, GL_DECR); }},
        {{56, GL_BACK, GL_KEEP, GL_INCR, GL_DECR},
         [](Ctx& g, const Objects&) { g.stencilOpSeparate(GL_BACK, GL_KEEP, GL_INCR, GL_DECR); }},
        {{57, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, F(9729)},
         [](Ctx& g, const Objects&) { g.texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, 9729); }},
        {{58, GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
         [](Ctx& g, const Objects&) { g.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE); }},
        {{78, 3}, [](Ctx& g, const Objects& o) { g.useProgram(o.program); }},
        // Another type passes no program, which binds program 0.
        {{78, 3, 78, 5}, [](Ctx& g, const Objects& o) {
             g.useProgram(o.program);
             g.useProgram(nullptr);
         }},
        {{79, 3}, [](Ctx& g, const Objects& o) { g.validateProgram(o.program); }},
        {{80, 1, F(1)}, [](Ctx& g, const Objects&) { g.vertexAttrib1f(1, 1); }},
        {{81, 1, F(1)}, [&](Ctx& g, const Objects&) { g.vertexAttrib1fv(1, m, 1); }},
        {{82, 1, F(1), F(2)}, [](Ctx& g, const Objects&) { g.vertexAttrib2f(1, 1, 2); }},
        {{83, 1, F(1), F(2)}, [&](Ctx& g, const Objects&) { g.vertexAttrib2fv(1, m, 2); }},
        {{84, 1, F(1), F(2), F(3)}, [](Ctx& g, const Objects&) { g.vertexAttrib3f(1, 1, 2, 3); }},
        {{85, 1, F(1), F(2), F(3)}, [&](Ctx& g, const Objects&) { g.vertexAttrib3fv(1, m, 3); }},
        {{86, 1, F(1), F(2), F(3), F(4)}, [](Ctx& g, const Objects&) { g.vertexAttrib4f(1, 1, 2, 3, 4); }},
        {{87, 1, F(1), F(2), F(3), F(4)}, [&](Ctx& g, const Objects&) { g.vertexAttrib4fv(1, m, 4); }},
        {{88, 1, 3, GL_FLOAT, 0x201, 20, 8},
         [](Ctx& g, const Objects&) { g.vertexAttribPointer(1, 3, GL_FLOAT, true, 20, 8); }},
        {{89, 0, 0, 32, 16}, [](Ctx& g, const Objects&) { g.viewport(0, 0, 32, 16); }},
        // The image forms with an id that names no image.
        {{96, GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 99},
         [](Ctx& g, const Objects&) { g.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, nullptr); }},
        {{97, GL_TEXTURE_2D, 0, 1, 2, GL_RGBA, GL_UNSIGNED_BYTE, 99},
         [](Ctx& g, const Objects&) {
             // The cast picks the texSubImage2D overload that takes an nimbo::Image pointer, with
             // no image.
             g.texSubImage2D(GL_TEXTURE_2D, 0, 1, 2, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<nimbo::Image*>(nullptr));
         }},
        // Strings of 3 and 4 bytes: 1 and 2 words.
        {join({{98, 3, 2}, S("pos")}), [](Ctx& g, const Objects& o) { g.bindAttribLocation(o.program, 2, "pos"); }},
        {join({{98, 3, 2}, S("posn")}), [](Ctx& g, const Objects& o) { g.bindAttribLocation(o.program, 2, "posn"); }},
        // Control commands on the WebGL target.
        {{4002, 1, 2, 3}, [](Ctx& g, const Objects&) { g.copyTexImage2DToCurrentTexture(GL_TEXTURE_2D, 0, GL_RGBA); }},
        {{4003}, [](Ctx& g, const Objects&) { g.drawToDrawingBuffer(); }},
        {{4004, 300}, [](Ctx& g, const Objects&) { g.setCanvasWidth(300); }},
        {{4005, 200}, [](Ctx& g, const Objects&) { g.setCanvasHeight(200); }},
    };
    // Each row runs in two fresh rigs, one per side, so state left by one row never reaches the
    // next.
    for (const Row& row : rows) {
        // The word count locates a failing row. For example, bindAttribLocation with "pos" is 3
        // fixed words plus (3 + 4) >> 2 = 1 string word, so 4 words; "posn" takes (4 + 4) >> 2 = 2
        // string words, so 5.
        SCOPED_TRACE("command " + std::to_string(row.words[0]) + " of " + std::to_string(row.words.size()) + " words");
        // The comparison covers order and arguments. A row whose words were miscounted misreads
        // the sentinel, so the trailing glClear(16384) goes missing or changes.
        EXPECT_EQ(batchCalls(row.words), directCalls(row.direct));
    }
}

// The uniform commands name the batch object that getUniformLocation filled (id 7 here): the
// direct operation runs on the GL location it holds, in the program in use.
TEST(GLBatchCommands, UniformCommandsSetTheLocationTheirObjectHolds) {
    // The GL location held by the location object. The direct side passes it straight to the
    // context, and the batch side's id 7 holds it.
    constexpr GLint kGLLocation = 5;
    struct Row {
        Words words;
        std::function<void(Ctx&)> direct;
    };
    // As unsigned words, 0xffffffff is -1 and 0xfffffffd is -3. So the iv rows' words equal iv's
    // first n values; the uniform3iv row, for example, carries -1, 2, -3.
    const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const int iv[4] = {-1, 2, -3, 4};
    const Row rows[] = {
        {{59, 7, F(1.5f)}, [](Ctx& g) { g.uniform1f(kGLLocation, 1.5f); }},
        {{60, 7, F(1)}, [&](Ctx& g) { g.uniform1fv(kGLLocation, m, 1); }},
        {{61, 7, 0xfffffffeu}, [](Ctx& g) { g.uniform1i(kGLLocation, -2); }},
        {{62, 7, 0xffffffffu}, [&](Ctx& g) { g.uniform1iv(kGLLocation, iv, 1); }},
        {{63, 7, F(1), F(2)}, [](Ctx& g) { g.uniform2f(kGLLocation, 1, 2); }},
        {{64, 7, F(1), F(2)}, [&](Ctx& g) { g.uniform2fv(kGLLocation, m, 2); }},
        {{65, 7, 1, 2}, [](Ctx& g) { g.uniform2i(kGLLocation, 1, 2); }},
        {{66, 7, 0xffffffffu, 2}, [&](Ctx& g) { g.uniform2iv(kGLLocation, iv, 2); }},
        {{67, 7, F(1), F(2), F(3)}, [](Ctx& g) { g.uniform3f(kGLLocation, 1, 2, 3); }},
        {{68, 7, F(1), F(2), F(3)}, [&](Ctx& g) { g.uniform3fv(kGLLocation, m, 3); }},
        {{69, 7, 1, 2, 3}, [](Ctx& g) { g.uniform3i(kGLLocation, 1, 2, 3); }},
        {{70, 7, 0xffffffffu, 2, 0xfffffffdu}, [&](Ctx& g) { g.uniform3iv(kGLLocation, iv, 3); }},
        {{71, 7, F(1), F(2), F(3), F(4)}, [](Ctx& g) { g.uniform4f(kGLLocation, 1, 2, 3, 4); }},
        {{72, 7, F(1), F(2), F(3), F(4)}, [&](Ctx& g) { g.uniform4fv(kGLLocation, m, 4); }},
        {{73, 7, 1, 2, 3, 4}, [](Ctx& g) { g.uniform4i(kGLLocation, 1, 2, 3, 4); }},
        {{74, 7, 0xffffffffu, 2, 0xfffffffdu, 4}, [&](Ctx& g) { g.uniform4iv(kGLLocation, iv, 4); }},
        {join({{75, 7, 0x101}, {F(1), F(2), F(3), F(4)}}),
         [&](Ctx& g) { g.uniformMatrix2fv(kGLLocation, true, m, 4); }},
        {join({{76, 7, 0x100}, {F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9)}}),
         [&](Ctx& g) { g.uniformMatrix3fv(kGLLocation, false, m, 9); }},
        {join({{77, 7, 0},
               {F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10), F(11), F(12), F(13), F(14), F(15),
                F(16)}}),
         [&](Ctx& g) { g.uniformMatrix4fv(kGLLocation, false, m, 16); }},
    };
    // The program linked (as far as the context knows) and in use.
    auto useLinked = [](Ctx& g, nimbo::WebGLProgram* program) {
        // Both rigs call this before gl.clear(), so the glUseProgram it causes is not among the
        // compared calls.
        program->setLinkResult(true, {});
        g.useProgram(program);
    };
    // Each row needs the same starting state on both sides: program 3 linked and in use, with the
    // uniform set at GL location 5.
    for (const Row& row : rows) {
        SCOPED_TRACE("command " + std::to_string(row.words[0]));
        std::vector<std::string> directCalls;
        {
            // The direct rig lives in this block, so its destructor runs before the batch rig
            // below is built. That destructor clears the host's main context, resets the shared GL
            // context and resets the canvas layout.
            Rig rig;
            Objects o = rig.createDirect();
            useLinked(*rig.context, o.program);
            rig.gl.clear();
            row.direct(*rig.context);
            rig.context->clear(kSentinel[1]);
            directCalls = glbatchtest::shownCalls(rig.gl);
        }
        Rig rig;
        rig.createThroughBatch();
        // Id 3 is the program made by command 92 in createThroughBatch. The location must name
        // this program, since it is the one in use.
        auto* program = static_cast<nimbo::WebGLProgram*>(rig.batch->batchObject(3)->object());
        useLinked(*rig.context, program);
        // This makes id 7, the id every row names; it is never created through a command.
        rig.makeBatchObjects(1);
        // Id 7 now holds a location in the program in use, with GL location 5, as a filled
        // getUniformLocation result would.
        rig.batchObjects.back()->setLocation(new nimbo::WebGLUniformLocation(program, kGLLocation));
        rig.gl.clear();
        Words words = row.words;
        words.insert(words.end(), std::begin(kSentinel), std::end(kSentinel));
        // No select is needed; the target chosen by createThroughBatch's buffer is still current.
        rig.run(words);
        EXPECT_EQ(glbatchtest::shownCalls(rig.gl), directCalls);
    }
}

TEST(GLBatchCommands, CreateCommandsGiveTheBatchObjectItsTypeAndObject) {
    Rig rig;
    // Seven batch objects are made but the create commands cover only ids 1 to 6, so id 7 stays
    // uncreated.
    rig.makeBatchObjects(7);
    // Command 94 takes a shader type word after its id; here it is GL_FRAGMENT_SHADER, not the
    // rig's usual vertex shader.
    rig.run({4001, rig.targetId, 90, 1, 91, 2, 92, 3, 93, 4, 94, 5, GL_FRAGMENT_SHADER, 95, 6});
    // The types by id are: buffer 0, framebuffer 1, program 2, renderbuffer 3, shader 4, texture
    // 5, and 6 for the batch object no command created.
    const int types[] = {0, 1, 2, 3, 4, 5, 6};
    for (int k = 0; k < 7; ++k) {
        nimbo::BatchObject* object = rig.batch->batchObject(k + 1);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->type(), types[k]);
        // Only ids 1 to 6 hold a WebGL object; id 7 holds none.
        EXPECT_EQ(object->object() != nullptr, k < 6);
    }
    // The type word from command 94 reached the created shader.
    EXPECT_EQ(static_cast<nimbo::WebGLShader*>(rig.batch->batchObject(5)->object())->type(),
              static_cast<GLenum>(GL_FRAGMENT_SHADER));
    // A batch object that goes away frees its id.
    nimbo::BatchObject* last = rig.batchObjects.back();
    // Taken out of the rig's list first so that the rig's destructor does not release it a second
    // time.
    rig.batchObjects.pop_back();
    last->releaseRef();
    // Once its last reference is released, id 7 no longer resolves to any batch object.
    EXPECT_EQ(rig.batch->batchObject(7), nullptr);
}

TEST(GLBatchCommands, LostAndMismatchedBatchObjectsAreLoggedAndSkipped) {
    struct Row {
        Words command;
        const char* message;  // none: no line
        std::vector<std::string> calls;
    };
    // In these rows, id 9 was never handed out and gives "batch object is lost". Id 7 exists but
    // holds no object, which gives "webgl object is lost"; so does an id of the wrong type, such
    // as buffer 1 bound as a texture. Creating into id 9 still generates a GL texture and then
    // deletes it.
    const Row rows[] = {
        // Bind: id 0 is null; a freed id is a lost slot; type 6 or another type has no object.
        {{6, GL_TEXTURE_2D, 9}, "glbatch: batch object is lost", {}},
        {{6, GL_TEXTURE_2D, 7}, "glbatch: webgl object is lost", {}},
        {{6, GL_TEXTURE_2D, 1}, "glbatch: webgl object is lost", {}},
        {{2, 3, 7}, "glbatch: webgl object is lost", {}},
        {{17, 0}, "glbatch: batch object is lost", {}},
        {{45, 5}, "glbatch: webgl object is lost", {}},
        {{40, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 9, 0}, "glbatch: batch object is lost", {}},
        // Delete: a freed id or 0 does nothing, silently.
        {{26, 9}, nullptr, {}},
        {{26, 0}, nullptr, {}},
        // useProgram with 0 is lost (the program stays).
        {{78, 0}, "glbatch: batch object is lost", {}},
        // Create into a freed id.
        {{95, 9}, "glbatch: batch object is lost", {"glGenTextures(1)", "glDeleteTextures(1)"}},
        {join({{98, 7, 0}, S("a")}), "glbatch: webgl object is lost", {}},
        // A uniform's location: 0 (null) sets nothing, silently; a batch object that holds no
        // location sets nothing.
        {{59, 0, F(1)}, nullptr, {}},
        {{59, 1, F(1)}, "glbatch: webgl object is lost", {}},
        {{72, 9, F(1), F(1), F(1), F(1)}, "glbatch: batch object is lost", {}},
        {join({{98, 9, 0}, S("a")}), "glbatch: batch object is lost", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("command " + std::to_string(row.command[0]));
        Rig rig;
        rig.createThroughBatch();
        rig.makeBatchObjects(1);  // id 7, never created
        rig.gl.clear();
        testsupport::LogCapture log;
        Words words = row.command;
        // The same sentinel clear follows each row. Its glClear(16384) in the expected calls shows
        // that the skipped command consumed exactly its words and the buffer went on.
        words.insert(words.end(), {12, 0x4000});
        rig.run(words);
        std::vector<std::string> calls = row.calls;
        calls.push_back("glClear(16384)");
        std::vector<std::string> names;
        // Only the call families these rows can produce are kept, each cut at its first comma and
        // closed with ")". So glBindTexture(3553, 6) becomes glBindTexture(3553), while
        // glClear(16384) stays whole.
        for (const std::string& text : rig.gl.texts())
            if (text.rfind("glClear(", 0) == 0 || text.rfind("glGenTextures", 0) == 0 ||
                text.rfind("glDeleteTextures", 0) == 0 || text.rfind("glBind", 0) == 0 || text.rfind("glUse", 0) == 0 ||
                text.rfind("glAttach", 0) == 0 || text.rfind("glCompile", 0) == 0 || text.rfind("glLink", 0) == 0 ||
                text.rfind("glFramebuffer", 0) == 0)
                names.push_back(text.substr(0, text.find(',') == std::string::npos ? text.size() : text.find(',')) +
                                (text.find(',') == std::string::npos ? "" : ")"));
        EXPECT_EQ(names, calls);
        // A row with a message logs exactly one ERROR line. The silent rows (deletes of 0 or id 9,
        // and a null uniform location) log none.
        EXPECT_EQ(log.count("ERROR"), row.message ? 1 : 0);
        if (row.message) EXPECT_TRUE(log.contains("ERROR", row.message));
    }
}

TEST(GLBatchCommands, FirstBufferWithoutSelectRunsNothing) {
    Rig rig;
    testsupport::LogCapture log;
    // Without a 4001 select, no target is current: the clear does not run and a "context is lost"
    // line is logged.
    rig.run({12, 0x4000});
    Words empty{0};
    // A real buffer with a count of 0 and a null buffer of 0 bytes also each log once, so the
    // three lines add up to 3.
    rig.batch->flush(empty.data(), 4, 0);  // a count of 0 too
    rig.batch->flush(nullptr, 0, 0);
    EXPECT_EQ(rig.gl.count("glClear"), 0);
    EXPECT_EQ(log.count("ERROR", "glbatch: gl context is lost"), 3);

    // Once selected, a later buffer runs on that target without a select.
    rig.run({4001, rig.targetId, 12, 0x100});
    // This buffer has no select and runs on the target the previous buffer chose.
    rig.run({12, 0x4000});
    EXPECT_EQ(rig.gl.texts({"glClear"}), (std::vector<std::string>{"glClear(256)", "glClear(16384)"}));
    // With a target current, an empty flush logs nothing: the ERROR count stays at 3.
    rig.batch->flush(empty.data(), 4, 0);
    EXPECT_EQ(log.count("ERROR"), 3);
}

// The list includes the gaps between command ids seen above (37 and 38 lie between 36 and 39) and
// the ids just outside the control range 4001 to 4005.
TEST(GLBatchCommands, UnknownIdEndsTheBufferAfterWhatRan) {
    for (std::uint32_t unknown : {0u, 37u, 38u, 99u, 2999u, 3008u, 3016u, 3021u, 3023u, 3026u, 3043u, 4000u, 4006u,
                                  0xffffffffu}) {
        SCOPED_TRACE(unknown);
        Rig rig;
        testsupport::LogCapture log;
        // The clear before the unknown id runs and the clear after it is dropped, so
        // glClear(16384) never appears.
        rig.run({4001, rig.targetId, 12, 0x100, unknown, 12, 0x4000});
        // The next buffer, with no select, still runs: an unknown id ends only its own buffer and
        // leaves the target current. The line it leaves is DEBUG, not ERROR.
        rig.run({12, 0x400});
        EXPECT_EQ(rig.gl.texts({"glClear"}), (std::vector<std::string>{"glClear(256)", "glClear(1024)"}));
        EXPECT_TRUE(log.contains("DEBUG", "glbatch unknown command: " + std::to_string(unknown)));
    }
}

TEST(GLBatchCommands, SelectingATargetThatIsGoneStopsTheBatch) {
    Rig rig;
    testsupport::LogCapture log;
    rig.run({4001, rig.targetId, 12, 0x100});
    // No target has id 77: this logs "context is lost", drops the clear after it and clears the
    // selection. The next buffer then logs again, which makes the count of 2.
    rig.run({4001, 77, 12, 0x4000});
    rig.run({12, 0x400});  // no target is current any more
    EXPECT_EQ(rig.gl.texts({"glClear"}), (std::vector<std::string>{"glClear(256)"}));
    EXPECT_EQ(log.count("ERROR", "glbatch: gl context is lost"), 2);

    // A context that goes away takes its target (and the current selection) with it.
    rig.run({4001, rig.targetId});
    EXPECT_NE(rig.batch->currentTarget(), nullptr);
    // Dropping the rig's reference ends the context here. Its target goes with it, so both the
    // current target and target 1 resolve to nothing.
    rig.context = {};
    EXPECT_EQ(rig.batch->currentTarget(), nullptr);
    EXPECT_EQ(rig.batch->target(1), nullptr);
}

TEST(GLBatchCommands, BuffersThatBreakTheirBoundsStopWithALogLine) {
    struct Row {
        const char* name;
        Words words;
        std::int64_t count;     // -1: all words
        std::size_t byteLength; // 0: all bytes
        const char* message;
    };
    // In the "string cut by the count" row, 7 fixed words plus S("abcdefg") at (7 + 4) >> 2 = 2
    // words makes 9. A count of 8 keeps only the first string word, which holds no NUL.
    const Row rows[] = {
        {"count beyond the buffer", {4001, 1, 12, 0x100}, 5, 0, "glbatch: 5 words exceed the buffer of 4 words"},
        {"count beyond a buffer cut mid-word", {4001, 1, 12, 0x100}, 4, 15,
         "glbatch: 4 words exceed the buffer of 3 words"},
        {"command straddling the end", {4001, 1, 12, 0x100, 7, F(1), F(1)}, -1, 0,
         "glbatch: command 7 runs past the end of the buffer"},
        {"command straddling the count", {4001, 1, 12, 0x100, 33, 4, 0, 3}, 6, 0,
         "glbatch: command 33 runs past the end of the buffer"},
        {"string without NUL", join({{4001, 1, 12, 0x100, 98, 1, 0}, {0x61616161u, 0x61616161u}}), -1, 0,
         "glbatch: string of command 98 has no end in the buffer"},
        {"string cut by the count", join({{4001, 1, 12, 0x100, 98, 1, 0}, S("abcdefg")}), 8, 0,
         "glbatch: string of command 98 has no end in the buffer"},
        {"string command without its fixed words", {4001, 1, 12, 0x100, 98, 1}, -1, 0,
         "glbatch: command 98 runs past the end of the buffer"},
        {"drawImage count beyond the buffer", {4001, 1, 12, 0x100, 3027, 0xfffffffeu, 0}, -1, 0,
         "glbatch: command 3027 runs past the end of the buffer"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        testsupport::LogCapture log;
        // The words live in a buffer of exactly their size, so that ASan sees any read past it.
        std::vector<std::uint32_t> words = row.words;
        // The byte length may cut the last word. With 15 bytes only 3 whole words count, so a
        // count of 4 exceeds "the buffer of 3 words".
        std::size_t bytes = row.byteLength ? row.byteLength : words.size() * 4;
        std::vector<unsigned char> exact(words.size() * 4);
        std::memcpy(exact.data(), words.data(), exact.size());
        // All words are copied first, then the bytes are cut to the row's length, so a partial
        // last word keeps its leading bytes.
        exact.resize(bytes);
        exact.shrink_to_fit();
        // A count of -1 in the row means every word of it.
        std::int64_t count = row.count < 0 ? static_cast<std::int64_t>(words.size()) : row.count;
        rig.batch->flush(exact.data(), bytes, count);
        // On failure, the last captured log line is printed to show what was logged instead.
        EXPECT_TRUE(log.contains("ERROR", row.message)) << (log.lines().empty() ? "" : log.lines().back().text);
        // The next buffer still runs.
        rig.run({4001, 1, 12, 0x400});
        // A buffer rejected by its count or byte length runs nothing, so only this buffer's clear
        // counts: 1. Any other row runs its clear of 256 before the faulty command, so there are
        // 2. For example, command 7 needs four floats but finds two, after glClear(256) has run.
        EXPECT_EQ(rig.gl.count("glClear"), row.count == 5 || row.byteLength ? 1 : 2);
    }
}

}  // namespace
