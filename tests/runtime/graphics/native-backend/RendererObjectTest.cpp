// The renderer object on a recording GL: sizes and projection, the operations that need a
// GL context, programs by name and custom filter programs, read-back into a caller's
// array, render buffers and the textures of bitmap data.
#include <algorithm>
#include <string>

#include "BackendFixture.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/CustomImage.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/ShaderProgram.h"
#include "support/LogCapture.h"

namespace {

using namespace nimbo;
using nrbackend::Texts;

using RendererObjectTest = nrbackend::RecordedRendererTest;

TEST_F(RendererObjectTest, ResizeSetsViewportAndProjectionAndLogsTheSize) {
    testsupport::LogCapture log;
    // Every uniform location reads as 7, so the projection uniform's call can be matched.
    gl->setReturn("glGetUniformLocation", 7);
    NativeRenderer::resize(750, 1334);
    // The projection is sent as (width / 2, −height / 2): 750 gives 375 and 1334 gives −667. It
    // goes out before the viewport.
    EXPECT_EQ(gl->texts({"glViewport", "glUniform2f"}),
              (Texts{"glUniform2f(7, 375, -667)", "glViewport(0, 0, 750, 1334)"}));
    EXPECT_TRUE(log.contains("INFO", "resize: 750.000000, 1334.000000")) << log.dump();
    EXPECT_EQ(renderer->rootRenderTarget->width, 750);
    EXPECT_EQ(renderer->rootRenderTarget->height, 1334);
    EXPECT_EQ(renderer->viewWidth, 750);
}

TEST_F(RendererObjectTest, WithoutGLOperationsLogAndASizeWaitsForTheContext) {
    testsupport::LogCapture log;
    // A renderer made directly has no GL context. Each call below logs an error that names the
    // call, and none of them makes a GL call.
    OpenGLRenderer fresh;
    std::uint8_t pixels[4];
    fresh.resize(10, 10);
    fresh.setViewport(10, 10);
    fresh.activeBuffer(nullptr);
    fresh.getPixels(0, 0, 1, 1, pixels, sizeof pixels);
    for (const char* text :
         {"OpenGLRenderer::resize: gl context is null", "OpenGLRenderer::setViewport: gl context is null",
          "OpenGLRenderer::activeBuffer: gl context is null", "OpenGLRenderer::getPixels: gl context is null"}) {
        EXPECT_TRUE(log.contains("ERROR", text)) << text;
    }
    EXPECT_EQ(gl->count("glViewport"), 0);

    // The first frame makes the GL objects and applies the size given before.
    fresh.setPendingSize(320, 480);
    gl->clear();
    fresh.begin();
    EXPECT_TRUE(fresh.hasGL());
    EXPECT_TRUE(log.contains("INFO", "resize: 320.000000, 480.000000"));
    Texts viewports = gl->texts({"glViewport"});
    EXPECT_NE(std::find(viewports.begin(), viewports.end(), "glViewport(0, 0, 320, 480)"), viewports.end());
    EXPECT_EQ(fresh.rootRenderTarget->width, 320);
    ASSERT_NE(fresh.getTextContext(), nullptr);
    // The text context is made in that first frame, with left alignment.
    EXPECT_EQ(fresh.getTextContext()->textAlign(), kAlignLeft);
}

TEST_F(RendererObjectTest, InitialisationSetsBlendingBuffersAndTheTextureProgram) {
    gl->clear();
    OpenGLRenderer fresh;
    // The fixture's renderer made its own calls earlier, and gl->clear() removed them, so only
    // this renderer's initialisation is recorded.
    fresh.initGL();
    // The renderer's own set-up, in this order, after the fresh renderer's context took the
    // screen's GL context from the fixture's (and set WebGL's initial state there); the text
    // context's own GL set-up follows later.
    Texts state = gl->texts({"glDisable", "glEnable", "glBlendFunc", "glColorMask", "glActiveTexture"});
    const Texts setUp{"glDisable(2929)",     "glDisable(2884)",         "glEnable(3042)",
                      "glBlendFunc(1, 771)", "glColorMask(1, 1, 1, 1)", "glActiveTexture(33984)"};
    // std::search requires the six calls as one unbroken run. They turn depth test (2929) and face
    // culling (2884) off, turn blending (3042) on with ONE, ONE_MINUS_SRC_ALPHA, allow all colour
    // channels and select texture unit 0 (33984).
    EXPECT_NE(std::search(state.begin(), state.end(), setUp.begin(), setUp.end()), state.end())
        << testing::PrintToString(state);
    const GLCall* indices = nullptr;
    // Only the first glBufferData is checked: the default quad indices, 49,152 bytes as
    // GL_STATIC_DRAW.
    for (const GLCall& call : gl->calls())
        if (!indices && std::string(call.name) == "glBufferData") indices = &call;
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->arg(0), GL_ELEMENT_ARRAY_BUFFER);
    EXPECT_EQ(indices->arg(1), 49152);
    EXPECT_EQ(indices->arg(3), GL_STATIC_DRAW);
    ASSERT_NE(fresh.currentProgram(), nullptr);
    ASSERT_NE(fresh.rootRenderTarget, nullptr);
    // Before any resize, the root target is the current target, 3 wide, with tint 0xFFFFFF.
    EXPECT_EQ(fresh.rootRenderTarget, fresh.currentRenderTarget);
    EXPECT_EQ(fresh.rootRenderTarget->width, 3);
    EXPECT_EQ(fresh.rootRenderTarget->tint, 0xFFFFFF);
}

TEST_F(RendererObjectTest, ProgramsAreCachedByNameAndCustomFiltersBySources) {
    WebGLRenderingContextBase* context = renderer->context();
    // "texture" was made at init, so the name alone finds it. No shader is compiled and the
    // sources given here go unused.
    ShaderProgram* texture = getShaderProgram(context, "texture", "a", "b");
    EXPECT_EQ(texture, renderer->currentProgram());
    EXPECT_EQ(gl->count("glCompileShader"), 0);

    // The program in use sends nothing.
    renderer->useShaderProgram(texture);
    EXPECT_TRUE(gl->calls().empty());

    // A type 4 filter builds its program from its own sources. createFilter registers it with the
    // renderer.
    auto customFilter = [](const char* fragment) {
        FilterData* f = NativeRenderer::createFilter(nullptr);
        f->type = 4;
        f->setFilterData("void main() {}", fragment, "");
        return f;
    };
    FilterData* first = customFilter("void main() { gl_FragColor = vec4(1.0); }");
    FilterData* second = customFilter("void main() { gl_FragColor = vec4(0.5); }");
    FilterData* again = customFilter("void main() { gl_FragColor = vec4(1.0); }");
    FilterData* unknown = customFilter("");
    unknown->type = 7;
    size_t before = programCacheSize();
    // With 2 triangles, drawFiltered returns 6, the number of indices it drew.
    EXPECT_EQ(renderer->drawFiltered(nullptr, 2, 0, first, -1, -1), 6);
    ShaderProgram* firstProgram = renderer->currentProgram();
    renderer->drawFiltered(nullptr, 2, 0, second, -1, -1);
    ShaderProgram* secondProgram = renderer->currentProgram();
    renderer->drawFiltered(nullptr, 2, 0, again, -1, -1);
    EXPECT_NE(firstProgram, secondProgram);
    EXPECT_EQ(renderer->currentProgram(), firstProgram);
    // first and again have the same sources and share one program, so three draws add only two
    // programs.
    EXPECT_EQ(programCacheSize(), before + 2);
    EXPECT_EQ(gl->count("glDrawElements"), 3);
    // Type 7 gets no program: the call returns 0 and makes no draw.
    EXPECT_EQ(renderer->drawFiltered(nullptr, 2, 0, unknown, -1, -1), 0);
    EXPECT_EQ(gl->count("glDrawElements"), 3);
    for (FilterData* f : {first, second, again, unknown}) {
        NativeRenderer::destroyFilter(f);
        f->release();
    }
}

TEST_F(RendererObjectTest, ProgramFailuresAreLoggedAndTheProgramIsKept) {
    testsupport::LogCapture log;
    // Compile-status and link-status queries return 0, and the info log comes back as the given
    // text, so compiling and linking both fail.
    gl->setInteger(GL_COMPILE_STATUS, 0);
    gl->setInteger(GL_LINK_STATUS, 0);
    gl->setInfoLog("0:1: syntax error");
    gl->setInteger(GL_INFO_LOG_LENGTH, 18);
    // Sources that pass the WebGL checks, so that the failure is the GL's.
    const char* source = "void main() {}";
    ShaderProgram* broken = getShaderProgram(renderer->context(), "broken", source, source);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(log.count("ERROR", "ERROR::SHADER::VERTEX::COMPILATION_FAILED: msg: 0:1: syntax error"), 2) << log.dump();
    EXPECT_TRUE(log.contains("ERROR", "ERROR::SHADER::PROGRAM::LINKING_FAILED" "broken"));
    // The failed program is kept under its name, so asking again returns it without a new build.
    EXPECT_EQ(getShaderProgram(renderer->context(), "broken", source, source), broken);
}

TEST_F(RendererObjectTest, GetPixelsReadsOnlyIntoAnArrayThatHoldsTheRectangle) {
    testsupport::LogCapture log;
    std::vector<std::uint8_t> pixels(2 * 2 * 4);
    // 2 × 3 × 4 = 24 bytes do not fit the 16-byte array, so nothing is read and one error is
    // logged. A negative width is refused as well.
    NativeRenderer::getPixels(0, 0, 2, 3, pixels.data(), pixels.size());
    EXPECT_EQ(gl->count("glReadPixels"), 0);
    EXPECT_EQ(log.count("ERROR"), 1) << log.dump();
    NativeRenderer::getPixels(0, 0, -2, 2, pixels.data(), pixels.size());
    EXPECT_EQ(gl->count("glReadPixels"), 0);

    // 2 × 2 × 4 = 16 bytes fit. x = 1 and height 2 reach glReadPixels, reading RGBA unsigned
    // bytes.
    NativeRenderer::getPixels(1, 2, 2, 2, pixels.data(), pixels.size());
    ASSERT_EQ(gl->count("glReadPixels"), 1);
    const GLCall* read = gl->last("glReadPixels");
    EXPECT_EQ(read->arg(0), 1);
    EXPECT_EQ(read->arg(3), 2);
    EXPECT_EQ(read->arg(4), GL_RGBA);
    EXPECT_EQ(read->arg(5), GL_UNSIGNED_BYTE);

    // A rectangle reaching past 2^31 reaches the GL clipped: its edges stay in the int range.
    gl->clear();
    // From these corners, x + width or y + height would pass INT_MAX. Any read that is made keeps
    // both sums inside the int range.
    const int far[][2] = {{2147483647, 0}, {0, 2147483647}, {2147483646, 2147483646}};
    for (const auto& at : far) NativeRenderer::getPixels(at[0], at[1], 2, 2, pixels.data(), pixels.size());
    for (const GLCall& call : gl->calls()) {
        if (std::string(call.name) != "glReadPixels") continue;
        EXPECT_LE(call.arg(0) + call.arg(2), 2147483647.0);
        EXPECT_LE(call.arg(1) + call.arg(3), 2147483647.0);
    }
}

TEST_F(RendererObjectTest, RenderBuffersSizeOnceAndRemakeTheirStencilAfterAResize) {
    RenderBuffer* buffer = makeRenderBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(getRenderBuffer(buffer->id), buffer);
    // A size of 0 becomes 3 × 3. The texture gets an empty RGBA image and is attached to the
    // framebuffer as colour attachment 0 (36064).
    buffer->resize(0, 0);
    EXPECT_EQ(buffer->width, 3);
    EXPECT_EQ(buffer->height, 3);
    EXPECT_EQ(gl->texts({"glTexImage2D", "glFramebufferTexture2D"}),
              (Texts{"glTexImage2D(3553, 0, 6408, 3, 3, 0, 6408, 5121, 0)",
                     "glFramebufferTexture2D(36160, 36064, 3553, " + std::to_string(buffer->texture->name()) +
                         ", 0)"}));
    gl->clear();
    // Asking for the size the buffer already has makes no GL call.
    buffer->resize(3, 3);
    EXPECT_TRUE(gl->calls().empty());

    // The second call finds the stencil already made and does nothing. One 3 × 3 DEPTH24_STENCIL8
    // storage (35056) is attached at the depth-stencil point (0x821A).
    buffer->ensureStencil();
    buffer->ensureStencil();
    EXPECT_EQ(gl->texts({"glRenderbufferStorage"}), Texts{"glRenderbufferStorage(36161, 35056, 3, 3)"});
    EXPECT_EQ(gl->count("glFramebufferRenderbuffer"), 1);
    EXPECT_EQ(gl->last("glFramebufferRenderbuffer")->arg(1), 0x821A);

    gl->clear();
    // A new size gives the texture a new image and deletes the stencil renderbuffer instead of
    // resizing it.
    buffer->resize(6, 5);
    EXPECT_EQ(gl->texts({"glTexImage2D"}), Texts{"glTexImage2D(3553, 0, 6408, 6, 5, 0, 6408, 5121, 0)"});
    EXPECT_EQ(gl->count("glDeleteRenderbuffers"), 1);
    EXPECT_FALSE(buffer->depthStencil);

    // The next stencil command on the bound buffer makes one of the new size.
    gl->clear();
    // Binding the buffer and then turning the stencil on makes storage of the new 6 × 5 size.
    renderer->begin();
    renderer->commands.writeBindTarget(buffer->id, 6, 5);
    renderer->commands.writeStencilOn();
    renderer->end();
    EXPECT_EQ(gl->texts({"glRenderbufferStorage"}), Texts{"glRenderbufferStorage(36161, 35056, 6, 5)"});

    // Destroying it deletes its GL objects and leaves the table and the renderer.
    std::int32_t id = buffer->id;
    // The buffer is made active first, so deleting it must also clear the renderer's active and
    // bound buffer.
    NativeRenderer::activeBuffer(id, 6, 5);
    gl->clear();
    // Deleting it frees the texture, the framebuffer and the stencil renderbuffer, and takes the
    // id out of the table.
    delete buffer;
    EXPECT_EQ(gl->count("glDeleteTextures"), 1);
    EXPECT_EQ(gl->count("glDeleteFramebuffers"), 1);
    EXPECT_EQ(gl->count("glDeleteRenderbuffers"), 1);
    EXPECT_EQ(getRenderBuffer(id), nullptr);
    EXPECT_EQ(renderer->activeRenderBuffer(), nullptr);
    EXPECT_EQ(renderer->boundRenderBuffer(), nullptr);
}

TEST_F(RendererObjectTest, BitmapDataTexturesComeFromTheirSourceOnce) {
    testsupport::LogCapture log;
    auto bitmapData = [](std::int32_t kind, std::int32_t source) {
        BitmapData* data = NativeRenderer::createBitmapData(nullptr)->get();
        data->sourceKind = kind;
        data->sourceId = source;
        return data;
    };
    // A 4 x 4 PVRTC picture takes the 8 x 8 minimum at 4 bits a pixel: 32 bytes, on a GL
    // that offers the format.
    gl->setString(GL_EXTENSIONS, "GL_IMG_texture_compression_pvrtc");
    const std::uint8_t compressed[32] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The first custom image gets id 1.
    std::int32_t imageId = NativeRenderer::addCustomImageData(compressed, sizeof compressed, 4, 4, 1, 0x8C00);
    EXPECT_EQ(imageId, 1);

    // A custom image uploads once and is then freed.
    BitmapData* custom = bitmapData(BitmapData::kCustomImage, imageId);
    // The first getTexture uploads the compressed bytes at level 0, format 0x8C00, 32 bytes. Then
    // the image is freed. Later calls return the same texture without uploading again.
    WebGLTexture* texture = renderer->getTexture(custom->id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(gl->texts({"glCompressedTexImage2D"}).size(), 1u);
    const GLCall* upload = gl->last("glCompressedTexImage2D");
    EXPECT_EQ(upload->arg(1), 0);
    EXPECT_EQ(upload->arg(2), 0x8C00);
    EXPECT_EQ(upload->arg(6), 32);
    EXPECT_EQ(CustomImages::find(imageId), nullptr);
    EXPECT_EQ(renderer->getTexture(custom->id), texture);
    EXPECT_EQ(gl->count("glCompressedTexImage2D"), 1);

    // A second bitmap data naming the same image gets an empty texture and the warning.
    BitmapData* late = bitmapData(BitmapData::kCustomImage, imageId);
    // A second bitmap data on the freed image gets a texture but no upload. The warning from
    // deleteCustomImage names image id 1.
    EXPECT_NE(renderer->getTexture(late->id), nullptr);
    EXPECT_EQ(gl->count("glCompressedTexImage2D"), 1);
    EXPECT_TRUE(log.contains("WARNING", "deleteCustomImage cannot find pvr Image id = 1! ")) << log.dump();

    // A render buffer's texture is shared; a missing one and kind 3 give none with a warning.
    RenderBuffer* buffer = makeRenderBuffer();
    buffer->resize(4, 4);
    BitmapData* fromBuffer = bitmapData(BitmapData::kRenderBuffer, buffer->id);
    // The bitmap data returns the render buffer's own texture object.
    EXPECT_EQ(renderer->getTexture(fromBuffer->id), buffer->texture.get());
    BitmapData* missingBuffer = bitmapData(BitmapData::kRenderBuffer, 99);
    // A missing source warns with the bitmap data's id and its kind: 1 for a render buffer, 3 for
    // none.
    EXPECT_EQ(renderer->getTexture(missingBuffer->id), nullptr);
    EXPECT_TRUE(log.contains("WARNING",
                             "getTexture getTexture id=" + std::to_string(missingBuffer->id) + " type =1 error "));
    BitmapData* none = bitmapData(BitmapData::kNone, -1);
    EXPECT_EQ(renderer->getTexture(none->id), nullptr);
    EXPECT_TRUE(log.contains("WARNING", "getTexture getTexture id=" + std::to_string(none->id) + " type =3 error "));

    // An image that is not there (no runtime) gives none without a message; so do -1 and
    // ids naming nothing.
    log.clear();
    BitmapData* image = bitmapData(BitmapData::kImage, 12345);
    // kImage with id 12345 finds no image here and returns null without a message. -1 and 4000
    // name no bitmap data.
    EXPECT_EQ(renderer->getTexture(image->id), nullptr);
    EXPECT_EQ(renderer->getTexture(-1), nullptr);
    EXPECT_EQ(renderer->getTexture(4000), nullptr);
    EXPECT_EQ(log.count("WARNING"), 0);

    // Deleting an id that names no custom image only warns.
    renderer->deleteCustomImage(42);
    EXPECT_TRUE(log.contains("WARNING", "deleteCustomImage cannot find pvr Image id = 42! "));
}

TEST_F(RendererObjectTest, ShutdownFreesCustomImagesRenderBuffersAndPrograms) {
    const std::uint8_t bytes[4] = {};
    // One custom image and one render buffer are left live, so shutdown has to free them.
    NativeRenderer::addCustomImageData(bytes, 4, 2, 2, 1, 0x8C00);
    makeRenderBuffer()->resize(2, 2);
    EXPECT_GT(programCacheSize(), 0u);
    gl->clear();
    NativeRenderer::shutdown();
    EXPECT_EQ(NativeRenderer::customImageTable().liveCount(), 0);
    EXPECT_EQ(NativeRenderer::renderBufferTable().liveCount(), 0);
    EXPECT_EQ(programCacheSize(), 0u);
    // The renderer's vertex and index buffers go first.
    ASSERT_GE(gl->calls().size(), 2u);
    EXPECT_EQ(gl->names()[0], "glDeleteBuffers");
    EXPECT_EQ(gl->names()[1], "glDeleteBuffers");
    // After the two buffer deletions, glDeleteFramebuffers is called exactly once in the whole
    // shutdown.
    EXPECT_EQ(gl->count("glDeleteFramebuffers"), 1);
    // Shutdown also clears Renderer::current. TearDown calls shutdown again afterwards.
    EXPECT_EQ(Renderer::current, nullptr);
}

}  // namespace
