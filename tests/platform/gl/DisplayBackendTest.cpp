#include "platform/gl/DisplayBackend.h"

#include <malloc.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "GLTestSupport.h"

namespace {

namespace fs = std::filesystem;

fs::path freshFolder(const char* name) {
    fs::path folder = fs::path(NIMBO_BINARY_DIR) / "test-output" / name;
    fs::remove_all(folder);
    return folder;
}

// Width and height of a PNG file from its header; (0, 0) when it is not one.
std::pair<int, int> pngSize(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {0, 0};
    unsigned char header[24] = {};
    std::size_t n = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    if (n != sizeof header || png_sig_cmp(header, 0, 8) != 0) return {0, 0};
    auto be = [&](int at) { return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]; };
    return {be(16), be(20)};
}

TEST(DisplayBackendArguments, ChoicesFromTheCommandLine) {
    struct Case {
        std::vector<const char*> args;
        gl::BackendKind kind;
        std::string frames;
    } cases[] = {
        {{"app"}, gl::BackendKind::Auto, ""},
        {{"app", "--gl-backend=headless"}, gl::BackendKind::Headless, ""},
        {{"app", "--gl-backend=window", "--other"}, gl::BackendKind::Window, ""},
        {{"app", "--gl-backend=window", "--gl-backend=auto"}, gl::BackendKind::Auto, ""},
        {{"app", "--gl-backend=bogus"}, gl::BackendKind::Auto, ""},
        {{"app", "--gl-frames=/tmp/f", "--gl-backend=headless"}, gl::BackendKind::Headless, "/tmp/f"},
        {{"app", "-gl-backend=window", "gl-frames=x"}, gl::BackendKind::Auto, ""},
    };
    for (const Case& c : cases) {
        gl::BackendOptions o = gl::parseBackendArguments(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(o.kind, c.kind) << c.args.back();
        EXPECT_EQ(o.frameFolder, c.frames) << c.args.back();
    }
}

TEST(DisplayBackendArguments, ScreenOfTheDeviceInItsOrientation) {
    foundation::DeviceProfile device;
    device.screenWidth = 414;
    device.screenHeight = 896;
    device.scale = 3;
    device.orientation = foundation::InterfaceOrientation::LandscapeLeft;
    const char* args[] = {"app", "--gl-backend=headless"};
    gl::BackendOptions o = gl::parseBackendArguments(2, args, gl::backendOptionsFor(device));
    EXPECT_EQ(o.kind, gl::BackendKind::Headless);
    EXPECT_EQ(o.window.width, 896);
    EXPECT_EQ(o.window.height, 414);
    EXPECT_EQ(o.window.scale, 3);
}

TEST(DisplayBackend, HeadlessScreenReceivesLayersWithoutASinkAndWritesPNGs) {
    auto probe = gl::EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2);
    if (!probe) GTEST_SKIP() << "no EGL OpenGL ES 2 context here";
    fs::path folder = freshFolder("headless-frames");
    gl::BackendOptions options;
    options.kind = gl::BackendKind::Headless;
    options.frameFolder = folder.string();
    options.window.width = 320;
    options.window.height = 480;
    options.window.scale = 3;
    gl::DisplayBackend& backend = gl::DisplayBackend::start(options);
    ASSERT_EQ(backend.kind(), gl::BackendKind::Headless);
    EXPECT_EQ(backend.screenWidth(), 320);
    EXPECT_EQ(backend.screenScale(), 3);
    ASSERT_TRUE(backend.headlessSink());
    EXPECT_EQ(gl::screenFrameSink(), backend.headlessSink());

    {
        gltest::ViewTarget view;
        ASSERT_TRUE(view.make(16, 8, 1.5));
        view.layer->setFrameSink(nullptr);  // shows on the screen
        gltest::clearTo(0, 0, 1, 1);
        ASSERT_TRUE(view.drawable.present(*view.context));
        ASSERT_TRUE(view.drawable.present(*view.context));
    }
    auto sink = backend.headlessSink();
    EXPECT_EQ(sink->frameCount(), 2u);
    EXPECT_TRUE(gltest::near(sink->lastFrame().pixel(23, 11), 0x0000ffff));
    EXPECT_EQ(pngSize(folder / "frame-000001.png"), std::make_pair(24, 12));
    EXPECT_EQ(pngSize(folder / "frame-000002.png"), std::make_pair(24, 12));
    EXPECT_FALSE(fs::exists(folder / "frame-000003.png"));

    fs::path copy = folder / "last.png";
    EXPECT_TRUE(sink->writeLastFrame(copy.string()));
    EXPECT_EQ(pngSize(copy), std::make_pair(24, 12));

    gl::DisplayBackend::stop();
    EXPECT_EQ(gl::DisplayBackend::current(), nullptr);
    EXPECT_EQ(gl::screenFrameSink(), nullptr);
}

// Once a process opened the GL (whether or not through the display backend), frame-sized
// blocks freed by the GL stay in the process: allocating one again maps no new memory from
// the system.
TEST(GLDisplay, KeepsFrameSizedBlocksInTheProcessOnceOpened) {
    auto context = gl::EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2);
    if (!context) GTEST_SKIP() << "no EGL OpenGL ES 2 context here";
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* block = std::malloc(4 * 1024 * 1024);
    ASSERT_NE(block, nullptr);
    static_cast<volatile char*>(block)[0] = 1;
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
    std::free(block);
}

TEST(HeadlessFrameSink, RefusesToWriteWhatItCannot) {
    gl::HeadlessFrameSink sink;
    EXPECT_FALSE(sink.writeLastFrame((freshFolder("nothing") / "x.png").string()));
    gl::Frame frame;
    frame.width = 2;
    frame.height = 2;
    frame.rgba.assign(16, 0x80);
    EXPECT_FALSE(gl::writePNG("/nonexistent-folder/x.png", frame));
    frame.rgba.resize(8);  // fewer pixels than the size says
    EXPECT_FALSE(gl::writePNG((freshFolder("short") / "x.png").string(), frame));
}

}  // namespace
